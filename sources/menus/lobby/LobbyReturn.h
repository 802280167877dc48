// The way from a LAN match back to its lobby, with the session kept: the
// lobby's records as the last match began with them, what the lobby's
// traffic said while this machine was still in the match, and the start of
// a match taken on every machine, whether it sits in the lobby or still on
// the last match's end.
#pragma once

#include "LobbyPackets.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CEnvironment;
class CObjnet;

// The settings and both team records the last match was started with, read
// from the "QUICKMATCHPARAMS" keys the host wrote at its start (every machine
// holds the same). A key that is missing or not a number leaves its field -1,
// "not chosen", as a fresh lobby has it.
void LobbyRecordsFromMatchParams(CEnvironment& env, CGameInfosPacketV2& settings, CTeamInfosPacketV1 (&teams)[2]);

// Lobby traffic that reaches a machine still in the match (a peer back in the
// lobby chose a team, the host changed the venue) is kept for the lobby to
// take when this machine comes back: only the two lobby records, each
// sender's latest of each.
struct LobbyHeldRecord {
    int sender = -1;
    uint32_t type = 0;                  // the record's kind (its type id)
    int team = -1;                      // a team record's team index
    std::vector<unsigned char> bytes;   // the custom object as it came
};
// Keeps a copy of the object when it is the host's settings or a team
// record of team A or B, in the place of the sender's earlier word on the
// same record; false for any other object.
bool LobbyHoldRecord(int sender, const CObjnet& object);
// What was kept, oldest first; the store is emptied.
std::vector<LobbyHeldRecord> LobbyTakeHeldRecords();

// The lobby's chat lasts as long as the session: the lines said before a
// match are there after it, and a line said while this machine was in a
// match (or on its awards, or taken from them into the next match) is there
// when it comes back. Lines as said ("name: words"), the last 200 kept
// against a flood.
const size_t kLobbyChatLinesKept = 200;
// A peer's line as said: its name as this machine knows the sender's slot
// ("?" for none), then its words. The lobby and a match make it alike.
std::string LobbyChatLine(int sender, const char* text);
void LobbyKeepChatLine(const std::string& line);
const std::deque<std::string>& LobbySessionChat();
// A new session (hosted or joined) starts with an empty chat.
void LobbyForgetChat();

// Every machine, at the host's start: the match parameters go into the
// settings store, the local controller and the host's difficulty are set, the
// session takes nobody new and the match's steps begin. False, and nothing
// changed, when the parameters are not a "QUICKMATCHPARAMS" section that
// reads whole. The random generator is seeded by the match mode itself.
bool BeginLanMatch(CObjnet& params);
