// The players' rows (name and team) are the host's: a newcomer's first copy
// carries every row as the host holds it, whether or not the other machines
// are in their lobby to send theirs again (one may sit on his awards, whose
// match listener sends nothing), and every later change reaches every
// machine, the one on his awards included.
#include "NetTestHelpers.h"

using namespace nettest;

namespace {

// A machine's own row, changed as its lobby changes it.
void ChooseTeam(CNetMgr& mgr, int team) {
    CNetClient& own = mgr.GetSlot(mgr.GetOwnIndex());
    own.mTeam = team;
    CObjnet record;
    own.Serialize(record);
    CObjnet& message = mgr.GetOutgoingMessage();
    message.StartSignature(NETSIG_E_UPDATE_PLAYER);
    message.WriteUInt(uint32_t(mgr.GetOwnIndex()));
    message.WriteObject(&record);
    message.End();
    ASSERT_TRUE(mgr.TCPSendAction(message));
}

}  // namespace

TEST_F(LanTest, ANewcomerSeesEveryRowAsTheHostHoldsItWhileAnotherSitsOnHisAwards) {
    auto host = MakeHost(6, "Partie");
    auto anna = Join(*host, "Anna");
    ChooseTeam(host->mgr, 0);
    ChooseTeam(anna->mgr, 1);
    ASSERT_TRUE(PumpUntil({&host->mgr, &anna->mgr},
                          [&] { return host->mgr.GetSlot(1).mTeam == 1 && anna->mgr.GetSlot(0).mTeam == 0; }));
    // Anna now sits on her awards: her manager runs, her lobby does not.
    auto bea = Join(*host, "Bea", {&anna->mgr});
    auto rowsAlike = [&](const CNetMgr& machine) {
        for (int slot = 0; slot < CNetMgr::SLOT_COUNT; ++slot) {
            const CNetClient& held = host->mgr.GetSlot(slot);
            const CNetClient& seen = machine.GetSlot(slot);
            if (held.IsPlayer() != (seen.mActive != 0))
                return false;
            if (held.IsPlayer() && (held.mTeam != seen.mTeam || std::string(held.mName) != seen.mName))
                return false;
        }
        return true;
    };
    EXPECT_TRUE(rowsAlike(bea->mgr));
    EXPECT_EQ(bea->mgr.GetSlot(1).mTeam, 1) << "Anna's team, though nobody sent her row again";
    EXPECT_EQ(bea->mgr.GetSlot(0).mTeam, 0);

    // Bea takes a team: the machine on its awards has her row too.
    ChooseTeam(bea->mgr, 0);
    ASSERT_TRUE(PumpUntil({&host->mgr, &anna->mgr, &bea->mgr}, [&] {
        return host->mgr.GetSlot(2).mTeam == 0 && anna->mgr.GetSlot(2).mTeam == 0;
    }));
    EXPECT_TRUE(rowsAlike(anna->mgr));
    EXPECT_TRUE(rowsAlike(bea->mgr));
}
