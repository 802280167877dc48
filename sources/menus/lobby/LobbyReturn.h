// The way from a LAN match back to its lobby, with the session kept: the
// lobby's records as the last match began with them, what the lobby's
// traffic said while this machine was still in the match, and the start of
// a match taken on every machine, whether it sits in the lobby or still on
// the last match's end.
#pragma once

#include "LobbyPackets.h"

#include <cstdint>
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
// lobby chose a team, the host changed the venue, someone said a word) is kept
// for the lobby to take when this machine comes back: only the two lobby
// records, each sender's latest of each, and the last chat lines.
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
void LobbyHoldChatLine(const std::string& line);
// What was kept, oldest first; the store is emptied.
std::vector<LobbyHeldRecord> LobbyTakeHeldRecords();
std::vector<std::string> LobbyTakeHeldChat();

// Every machine, at the host's start: the match parameters go into the
// settings store, the local controller and the host's difficulty are set, the
// session takes nobody new and the match's steps begin. False, and nothing
// changed, when the parameters are not a "QUICKMATCHPARAMS" section that
// reads whole. The random generator is seeded by the match mode itself.
bool BeginLanMatch(CObjnet& params);
