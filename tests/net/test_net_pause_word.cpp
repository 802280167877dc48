// A machine whose person holds the pause during a LAN match says so to the
// others while it lasts, so that a wait for it spares it; a machine that
// goes silent is not spared for long, and no machine speaks for another.
#include "NetTestHelpers.h"

using namespace nettest;

namespace {

class LanPauseWordTest : public LanTest {
protected:
    void SetUp() override {
        LanTest::SetUp();
        host = MakeHost(6, "Partie");
        anna = Join(*host, "Anna");
        bruno = Join(*host, "Bruno", {&anna->mgr});
        for (CNetMgr* m : All())
            m->BeginMatch();
    }
    std::vector<CNetMgr*> All() { return {&host->mgr, &anna->mgr, &bruno->mgr}; }
    void Pump(int rounds = 30) { PumpRounds({&host->mgr, &anna->mgr, &bruno->mgr}, rounds); }
    bool PumpUntil(const std::function<bool()>& done) {
        return nettest::PumpUntil({&host->mgr, &anna->mgr, &bruno->mgr}, done);
    }
    // A paused word as a peer writes it, `times` times over.
    static void SendWord(CNetMgr& from, uint32_t sender, uint32_t steps, int times = 1) {
        CObjnet& out = from.GetOutgoingMessage();
        for (int i = 0; i < times; ++i) {
            out.StartSignature(NETSIG_E_MATCH_PAUSED);
            out.WriteUInt(sender);
            out.WriteUInt(steps);
            out.End();
            from.TCPSendAction(out);
        }
    }

    std::unique_ptr<Node> host, anna, bruno;
};

}  // namespace

// Anna holds the pause before the toss for 45 s: the host and Bruno hear it
// all along, spare her while they wait, and she is parted from only after
// she has been silent past the bound.
TEST_F(LanPauseWordTest, APauseIsHeardAllAlongAndSparesItsMachineUntilItFallsSilent) {
    host->mgr.SendNextStepSignal();
    bruno->mgr.SendNextStepSignal();
    anna->mgr.SetMatchPaused(true);
    ASSERT_TRUE(PumpUntil([&] {
        return host->mgr.GetPausedWordAge(1) != UINT32_MAX && bruno->mgr.GetPausedWordAge(1) != UINT32_MAX;
    }));
    for (int second = 0; second < 45; ++second) {
        Advance(1000);
        // Each second the word is at most one period and a second old.
        ASSERT_TRUE(PumpUntil([&] {
            return host->mgr.GetPausedWordAge(1) <= CNetMgr::PAUSED_WORD_PERIOD_MS + 1000 &&
                   bruno->mgr.GetPausedWordAge(1) <= CNetMgr::PAUSED_WORD_PERIOD_MS + 1000;
        })) << "at " << second << " s";
    }
    EXPECT_EQ(host->mgr.GetMachinesAwaited(), 1u << 1);
    EXPECT_EQ(host->mgr.PartFromAwaitedMachines(false, 1u << 1), 0) << "a paused machine is spared";
    EXPECT_EQ(bruno->mgr.PartFromAwaitedMachines(true, 1u << 1), 0);
    EXPECT_TRUE(anna->mgr.IsConnected());
    EXPECT_TRUE(bruno->mgr.IsConnected());
    EXPECT_EQ(host->mgr.GetPausedWordAge(0), UINT32_MAX) << "the host never paused";

    // She lets go and comes to the step: the match goes on for all three.
    anna->mgr.SetMatchPaused(false);
    anna->mgr.SendNextStepSignal();
    ASSERT_TRUE(PumpUntil([&] { return host->mgr.GetStepsSignalled(1) == 1 && bruno->mgr.GetStepsSignalled(1) == 1; }));
    for (CNetMgr* m : All())
        EXPECT_TRUE(m->TakeNextStep());

    // Her words stop with the pause: they age from the last one on.
    const uint32_t age = host->mgr.GetPausedWordAge(1);
    Advance(30000);
    Pump(5);
    EXPECT_EQ(host->mgr.GetPausedWordAge(1), age + 30000);
}

// A machine frozen in its pause says nothing more: its last word ages, and
// a new match forgets every word of the last.
TEST_F(LanPauseWordTest, AFrozenPausedMachineStopsBeingSparedAndANewMatchForgetsTheWords) {
    anna->mgr.SetMatchPaused(true);
    ASSERT_TRUE(PumpUntil([&] { return host->mgr.GetPausedWordAge(1) != UINT32_MAX; }));
    // Frozen: Anna's manager runs no more frames.
    for (int second = 0; second < 31; ++second) {
        Advance(1000);
        PumpRounds({&host->mgr, &bruno->mgr}, 3);
    }
    EXPECT_GE(host->mgr.GetPausedWordAge(1), 30000u);
    EXPECT_GE(bruno->mgr.GetPausedWordAge(1), 30000u);
    for (CNetMgr* m : All())
        m->BeginMatch();
    EXPECT_EQ(host->mgr.GetPausedWordAge(1), UINT32_MAX);
    EXPECT_FALSE(anna->mgr.IsMatchPaused()) << "a match begins unpaused";
}

// What no honest machine sends is neither taken nor passed on: a word in
// another machine's name, a word about another step, a word outside a
// match; a flood is taken at most once a second.
TEST_F(LanPauseWordTest, WordsThatAreNotTheSendersOwnOrOfThisStepAreRefusedAndAFloodIsThinned) {
    struct Case {
        const char* what;
        uint32_t sender;
        uint32_t steps;
    };
    const Case lies[] = {
        {"in Anna's name", 1, 0},
        {"in the host's name", 0, 0},
        {"for a slot nobody holds", 5, 0},
        {"for an index past the slots", 77, 0},
        {"about a step Bruno has not signalled", 2, 1},
    };
    for (const Case& c : lies) {
        SCOPED_TRACE(c.what);
        SendWord(bruno->mgr, c.sender, c.steps);
        Pump();
        for (int slot = 0; slot < CNetMgr::SLOT_COUNT; ++slot) {
            EXPECT_EQ(host->mgr.GetPausedWordAge(slot), UINT32_MAX) << "slot " << slot;
            EXPECT_EQ(anna->mgr.GetPausedWordAge(slot), UINT32_MAX) << "slot " << slot;
        }
    }
    EXPECT_TRUE(bruno->mgr.IsConnected()) << "well-formed lies are dropped, not their sender";

    // A flood of Bruno's own words: the host reads them all and passes on one.
    const int hostBefore = CountTraces("[Host]  recv [OBJECT_CNETCLIENT_E_MATCH_PAUSED]");
    const int clientBefore = CountTraces("[Client]  recv [OBJECT_CNETCLIENT_E_MATCH_PAUSED]");
    SendWord(bruno->mgr, 2, 0, 500);
    ASSERT_TRUE(PumpUntil([&] {
        return CountTraces("[Host]  recv [OBJECT_CNETCLIENT_E_MATCH_PAUSED]") - hostBefore == 500 &&
               anna->mgr.GetPausedWordAge(2) != UINT32_MAX;
    }));
    Pump();
    EXPECT_EQ(CountTraces("[Client]  recv [OBJECT_CNETCLIENT_E_MATCH_PAUSED]") - clientBefore, 1)
        << "within a second Anna hears one word of the flood";

    // Outside a match a word spares nobody.
    for (CNetMgr* m : All())
        m->EndMatch();
    SendWord(bruno->mgr, 2, 0);
    Pump();
    EXPECT_EQ(host->mgr.GetPausedWordAge(2), UINT32_MAX);
    bruno->mgr.SetMatchPaused(true);
    Advance(CNetMgr::PAUSED_WORD_PERIOD_MS + 1);
    Pump();
    EXPECT_EQ(host->mgr.GetPausedWordAge(2), UINT32_MAX) << "no word goes out outside a match";
}
