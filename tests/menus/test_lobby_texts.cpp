// What people write in the lobby: the chat entry and its lines, names and
// chat from other machines shown as written, accents included.
#include "LobbyScreensTest.h"

namespace {

// A chat line typed into the entry, its last letter reaching the box as text
// with no key of its own, then sent with an Enter tap whose press and release
// both came between two frames: the line goes once, whole. Before, the tap
// never reached the keyboard's state and nothing was sent.
TEST_F(LobbyScreens, AChatLineSentWithAQuickEnterTapGoesOnceWithItsLastLetter) {
    HostOnPeer("Partie");
    JoinPeer();
    const std::string me = g_NetMgr.GetSlot(1).mName;
    CEGUI::Window* entry = Window("ChatTextEntry");
    ASSERT_NE(entry, nullptr);
    entry->activate();
    const std::string typed = "Ça va, Zoé";
    for (char32_t c : GuiCodePoints(typed))
        gGUIMgr.InjectChar(uint32_t(c));
    ASSERT_EQ(GuiWindowText(entry), typed);

    const uint32_t kEnterKey = 28;
    for (bool down : {true, false}) {
        // The key goes to the GUI as it comes, and to the channels' queue.
        if (down)
            gGUIMgr.InjectKeyDown(kEnterKey);
        else
            gGUIMgr.InjectKeyUp(kEnterKey);
        PlatEvent key;
        key.type = down ? PLAT_EV_KEYDOWN : PLAT_EV_KEYUP;
        key.wParam = 0x0D;
        key.lParam = 1u | (kEnterKey << 16) | (down ? 0u : 3u << 30);
        PlatPushEvent(key);
    }
    for (int frame = 0; frame < 4; ++frame) {
        HalPumpMessages();
        gInputMgr.Update();
        mode->Update();
        if (frame == 0) {
            EXPECT_EQ(GuiWindowText(entry), "") << "sent in the frame of the tap";
        }
    }
    ASSERT_TRUE(Pump([] { return Count("ChatList") >= 1; }));
    Settle();
    EXPECT_EQ(Count("ChatList"), 1u);
    EXPECT_EQ(LastLine("ChatList"), me + ": " + typed);
    EXPECT_TRUE(peer->listener.Has("chat:1:" + typed));
}

// "salut", Enter, "ca va" typed within one frame (a slow frame, a fast
// typist): the line sent is what the entry held at the Enter, and the words
// typed after it stay in the box for the next line, sent once on its own
// Enter. Before, the Enter was read from its channel after the whole batch
// had reached the box: "salutca va" went and the box was left empty.
TEST_F(LobbyScreens, AChatLineIsWhatTheEntryHeldAtEnterAndTheWordsTypedAfterStay) {
    HostOnPeer("Partie");
    JoinPeer();
    WindowKeyboard keyboard;
    const std::string me = g_NetMgr.GetSlot(1).mName;
    CEGUI::Window* entry = Window("ChatTextEntry");
    ASSERT_NE(entry, nullptr);
    entry->activate();
    WindowKeyboard::Type("salut");
    WindowKeyboard::Key(SDL_SCANCODE_RETURN, true);
    WindowKeyboard::Key(SDL_SCANCODE_RETURN, false);
    WindowKeyboard::Type("ca va");
    for (int frame = 0; frame < 3; ++frame) {
        WindowKeyboard::Frame();
        mode->Update();
    }
    EXPECT_EQ(GuiWindowText(entry), "ca va");
    ASSERT_TRUE(Pump([] { return Count("ChatList") >= 1; }));
    Settle();
    EXPECT_EQ(Count("ChatList"), 1u);
    EXPECT_EQ(LastLine("ChatList"), me + ": salut");
    EXPECT_EQ(GuiWindowText(entry), "ca va");

    WindowKeyboard::Key(SDL_SCANCODE_RETURN, true);
    WindowKeyboard::Key(SDL_SCANCODE_RETURN, false);
    for (int frame = 0; frame < 3; ++frame) {
        WindowKeyboard::Frame();
        mode->Update();
    }
    ASSERT_TRUE(Pump([] { return Count("ChatList") >= 2; }));
    Settle();
    EXPECT_EQ(Count("ChatList"), 2u);
    EXPECT_EQ(LastLine("ChatList"), me + ": ca va");
    EXPECT_EQ(GuiWindowText(entry), "");
    EXPECT_TRUE(peer->listener.Has("chat:1:salut"));
    EXPECT_TRUE(peer->listener.Has("chat:1:ca va"));
}

// A Backspace held in the chat entry over five frames (its press, three of
// the system's repeats, its release) deletes four letters, while its
// channel shows one press. Before, it deleted one.
TEST_F(LobbyScreens, AHeldBackspaceRepeatsInTheChatEntry) {
    HostOnPeer("Partie");
    JoinPeer();
    WindowKeyboard keyboard;
    CEGUI::Window* entry = Window("ChatTextEntry");
    ASSERT_NE(entry, nullptr);
    entry->activate();
    WindowKeyboard::Type("bonjour");
    WindowKeyboard::Deliver();
    ASSERT_EQ(GuiWindowText(entry), "bonjour");
    EXPECT_EQ(WindowKeyboard::Hold(SDL_SCANCODE_BACKSPACE, 3, *mKeys), 1);
    EXPECT_EQ(GuiWindowText(entry), "bon");
}

TEST_F(LobbyScreens, AFloodOfLongChatLinesKeepsTheLastLinesWithoutRebuildingTheListForEachLine) {
    HostOnPeer("Partie");
    JoinPeer();
    int listChanges = 0;
    CEGUI::Listbox* chat = List("ChatList");
    ASSERT_TRUE(chat);
    chat->subscribeEvent(CEGUI::Listbox::EventListContentsChanged,
                         CEGUI::Event::Subscriber([&listChanges](const CEGUI::EventArgs&) {
                             ++listChanges;
                             return true;
                         }));
    // The host's lines (a host is trusted with its own): far more than kept.
    const int lines = 1000;
    for (int i = 0; i < lines; ++i) {
        std::string text = std::to_string(i) + " ";
        text.resize(CNetMgr::CHAT_TEXT_MAX, 'x');
        ASSERT_TRUE(peer->mgr.TCPSendChatMessage(text.c_str()));
        if (i % 100 == 99)
            Pump([] { return false; }, 3);
    }
    ASSERT_TRUE(Pump([] { return LastLine("ChatList").rfind("Partie: 999 ", 0) == 0; }));
    EXPECT_EQ(Count("ChatList"), 200u);
    EXPECT_EQ(ItemText("ChatList", 0).rfind("Partie: 800 ", 0), 0u);
    // The window took the new texts in place: it grew to its 200 lines once
    // instead of losing and gaining a line for each of the thousand.
    EXPECT_LE(listChanges, 200);
}

namespace {

// Texts another machine can send: markup of every kind, half a tag,
// escapes, control characters, 31 and 32 characters, and what draws nothing
// or reads as no text: C1 controls, a zero-width space, a soft hyphen, bytes
// that are no UTF-8 (one stray, an overlong slash), empty and blank texts.
// Names, chat lines and games' names follow one rule; a name (or game name)
// also fits 31 bytes.
struct PeerText {
    const char* text;
    bool taken;
};
const PeerText kPeerTexts[] = {
    {"[font='Nope']boum", true},
    {"[colour='00000000']cache", true},
    {"[image='TaharezLook/Nope']x", true},
    {"[window='Nope']x", true},
    {"[vert-alignment='top'][padding='l:9 t:9 r:9 b:9']x", true},
    {"[font='Nope'", true},
    {"\\[font='Nope']x\\", true},
    {"ligne\nHote: partie annulee", false},
    {"\x1b[31mrouge", false},
    {"[font='Nope'][font='Nope']x1234", true},    // 31 characters
    {"[font='Nope'][font='Nope']x12345", true},   // 32 characters
    {"Lanterne\x81", false},
    {"Lanterne\xC2\x81", false},
    {"Lan\xC2\x85" "terne", false},
    {"Lanterne\xE2\x80\x8B", false},
    {"Lan\xC2\xAD" "terne", false},
    {"\xC3\x28" "ligne", false},
    {"\xC0\xAF" "x", false},
    {"", false},
    {"   ", false},
};

// The window's text as drawn: one line as wide as its plain characters.
void ExpectDrawnAsWritten(const char* window, const std::string& text) {
    CEGUI::Window* w = gGUIMgr.GetWindow(window);
    ASSERT_NE(w, nullptr) << window;
    EXPECT_EQ(std::string(w->getText().c_str()), text) << window;
    const CEGUI::RenderedString* shown = nullptr;
    ASSERT_NO_THROW(shown = &w->getRenderedString()) << window;
    EXPECT_EQ(shown->getLineCount(), 1u) << window;
    EXPECT_NEAR(shown->getHorizontalExtent(w), w->getFont()->getTextExtent(text), 0.5f) << window;
}

}  // namespace

// The host's lobby with each text as a login name and as a chat line. Before,
// "[font='Nope']..." in either threw from the frame (the game ended), a
// client logging in under the host's name got a second row of that name and
// chatted as it, a newline faked a second line, and a stray byte, a C1
// control, a zero-width space or a soft hyphen after a name made a second
// row that read the same; an empty name made a row of no name and empty
// lines were passed on. Now every text stays characters on one line, names
// are the host's to number, and a text the rule refuses is neither listed
// nor shown nor passed on.
TEST_F(LobbyScreens, NamesAndChatFromOtherMachinesAreShownAsWrittenAndNobodyPassesForAnother) {
    Enter();
    Click("BtnCreate");
    mode->Update();
    ASSERT_TRUE(mode->IsTeamScreenBuilt());
    const std::string hostName = g_NetMgr.GetSlot(0).mName;
    std::vector<PeerText> texts(std::begin(kPeerTexts), std::end(kPeerTexts));
    texts.push_back({hostName.c_str(), true});

    for (const PeerText& t : texts) {
        const std::string text = t.text;
        SCOPED_TRACE(text);
        const bool refused = !t.taken || text.size() > 31;
        const int before = g_NetMgr.GetConnectionCount();
        const int s = ConnectPort("127.0.0.1", g_NetMgr.GetPort());
        ASSERT_GE(s, 0);
        ASSERT_TRUE(Pump([&] { return g_NetMgr.GetConnectionCount() == before + 1; }));
        ASSERT_TRUE(SendRaw(s, Login(text.c_str()).data(), Login(text.c_str()).size()));
        if (refused) {
            ASSERT_TRUE(Pump([&] { return g_NetMgr.GetConnectionCount() == before; }));
            EXPECT_TRUE(PeerGone(s));
            SocketClose(s);
            EXPECT_EQ(Text("FramePlayersName2"), "");
        } else {
            ASSERT_TRUE(Pump([] { return g_NetMgr.GetPlayerCount() == 2; }));
            const std::string given = text == hostName ? hostName + " 2" : text;
            EXPECT_STREQ(g_NetMgr.GetSlot(1).mName, given.c_str());
            ExpectDrawnAsWritten("FramePlayersName2", given + "  LAN_NO_TEAM");
            ExpectDrawnAsWritten("FramePlayersName1", hostName + "  LAN_NO_TEAM");
        }
        // The text as a chat line, from this player or, when its name was
        // refused, from one whose name is plain.
        int chatter = s;
        if (refused) {
            chatter = ConnectPort("127.0.0.1", g_NetMgr.GetPort());
            ASSERT_GE(chatter, 0);
            ASSERT_TRUE(SendRaw(chatter, Login("Eve").data(), Login("Eve").size()));
            ASSERT_TRUE(Pump([] { return g_NetMgr.GetPlayerCount() == 2; }));
        }
        const std::string speaker = g_NetMgr.GetSlot(1).mName;
        const size_t lines = Count("ChatList");
        CObjnet chat;
        chat.StartSignature(NETSIG_E_CHAT_MESSAGE);
        chat.WriteUInt(1);
        chat.WriteString(text.c_str());
        chat.End();
        ASSERT_TRUE(SendRaw(chatter, Framed(chat).data(), Framed(chat).size()));
        if (!t.taken) {
            Settle();
            EXPECT_EQ(Count("ChatList"), lines);
        } else {
            ASSERT_TRUE(Pump([&] { return Count("ChatList") == lines + 1; }));
            EXPECT_EQ(LastLine("ChatList"), speaker + ": " + text);
        }
        EXPECT_NO_THROW(CEGUI::System::getSingleton().renderAllGUIContexts());
        SocketClose(chatter);
        ASSERT_TRUE(Pump([&] { return g_NetMgr.GetConnectionCount() == before; }));
        EXPECT_TRUE(g_NetMgr.IsHost());
        EXPECT_FALSE(mode->IsFinished());
    }
    // Every chat line on screen is one line of plain characters.
    CEGUI::Listbox* chat = List("ChatList");
    ASSERT_NE(chat, nullptr);
    for (size_t i = 0; i < chat->getItemCount(); ++i) {
        const CEGUI::ListboxItem* item = chat->getListboxItemFromIndex(i);
        const std::string line = item->getText().c_str();
        EXPECT_NEAR(item->getPixelSize().d_width, chat->getFont()->getTextExtent(line), 0.5f) << line;
    }

    // Names that differ only in the case of accented letters read as one
    // name: before, "Élodie", "élodie" and "ÉLODIE" all stood. Now the later
    // ones are numbered, every row reads apart from the others, and each
    // player's line carries the name of its row.
    const char* const twins[] = {"\xC3\x89lodie", "\xC3\xA9lodie", "\xC3\x89LODIE"};
    const char* const given[] = {"\xC3\x89lodie", "\xC3\xA9lodie 2", "\xC3\x89LODIE 3"};
    std::vector<int> twinSockets;
    for (int i = 0; i < 3; ++i) {
        const int s = ConnectPort("127.0.0.1", g_NetMgr.GetPort());
        ASSERT_GE(s, 0);
        twinSockets.push_back(s);
        ASSERT_TRUE(SendRaw(s, Login(twins[i]).data(), Login(twins[i]).size()));
        ASSERT_TRUE(Pump([&] { return g_NetMgr.GetPlayerCount() == i + 2; }));
        EXPECT_STREQ(g_NetMgr.GetSlot(i + 1).mName, given[i]);
    }
    const CEGUI::String suffix("  LAN_NO_TEAM");
    std::vector<CEGUI::String> rows;
    for (int i = 1; i <= 4; ++i) {
        CEGUI::Window* row = Window(("FramePlayersName" + std::to_string(i)).c_str());
        ASSERT_NE(row, nullptr);
        const CEGUI::String text = row->getText();
        ASSERT_GT(text.length(), suffix.length());
        EXPECT_EQ(text.substr(text.length() - suffix.length()), suffix);
        rows.push_back(text.substr(0, text.length() - suffix.length()));
    }
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = i + 1; j < rows.size(); ++j)
            EXPECT_NE(rows[i], rows[j]) << i << " " << j;
    for (int i = 0; i < 3; ++i) {
        CObjnet line;
        line.StartSignature(NETSIG_E_CHAT_MESSAGE);
        line.WriteUInt(uint32_t(i + 1));
        line.WriteString("bonjour");
        line.End();
        ASSERT_TRUE(SendRaw(twinSockets[size_t(i)], Framed(line).data(), Framed(line).size()));
        const CEGUI::String expected = rows[size_t(i) + 1] + ": bonjour";
        ASSERT_TRUE(Pump([&] {
            CEGUI::Listbox* list = List("ChatList");
            return list->getItemCount() > 0 && list->getListboxItemFromIndex(list->getItemCount() - 1)->getText() == expected;
        }));
    }
    for (int s : twinSockets)
        SocketClose(s);
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetPlayerCount() == 1; }));
}

// This machine's own name, as it hosts (and joins) under it: cut to 31 bytes
// between two letters, and one no host would take (blank, or holding a
// character that draws nothing) gives way to the "PLAYER" text. Before, a
// long accented name was cut inside a letter and every host refused it.
TEST_F(LobbyScreens, ThisMachinesNameIsCutBetweenLettersAndOneNoHostTakesGivesWay) {
    std::string letters;
    for (int i = 0; i < 20; ++i)
        letters += "\xC3\xA9";
    const std::vector<std::pair<std::string, std::string>> names = {
        {"H\xC3\xA9l\xC3\xA8ne", "H\xC3\xA9l\xC3\xA8ne"},
        {letters, letters.substr(0, 30)},
        {"x" + letters, "x" + letters.substr(0, 30)},
        {"   ", "PLAYER"},
        {"Lanterne\xE2\x80\x8B", "PLAYER"},
        {"Lanterne\x81", "PLAYER"},
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.first);
        ASSERT_EQ(setenv("TAVIRELO_TEST_LAN_NAME", name.first.c_str(), 1), 0);
        Enter();
        Click("BtnCreate");
        mode->Update();
        ASSERT_TRUE(mode->IsTeamScreenBuilt());
        EXPECT_EQ(std::string(g_NetMgr.GetSlot(0).mName), name.second);
        EXPECT_EQ(std::string(g_NetMgr.GetOwnDesc().mName), name.second);
        g_NetMgr.CloseSession();
        mode->Exit();
        mode.reset();
    }
    unsetenv("TAVIRELO_TEST_LAN_NAME");
}

// A games-list answer, heard in return for the lobby's own request from the
// port after the game's (where a second game of a machine answers), named
// with each text: the games list and the chosen game's line show it as
// written, or no game when the name is longer than a name can be or one no
// player may bear. Before,
// "[font='Nope']x" ended the game of every machine looking for games.
TEST_F(LobbyScreens, AGamesListAnswerShowsItsNameAsWritten) {
    const int fake = ListenUDPPort(uint16_t(port + 1));
    ASSERT_GE(fake, 0);
    Enter();
    for (const PeerText& t : kPeerTexts) {
        const char* text = t.text;
        SCOPED_TRACE(text);
        if (g_NetMgr.GetState() != CNetMgr::e_enumaration_in_progress)
            Click("BtnRefresh");
        ASSERT_EQ(g_NetMgr.GetState(), CNetMgr::e_enumaration_in_progress);
        // The lobby's request reaches the fake game, which answers it.
        unsigned char buffer[512];
        uint32_t from = 0;
        uint16_t fromPort = 0;
        ASSERT_TRUE(Pump([&] { return SocketCanReadTimeout(fake, 0, 0) == 1; }));
        ASSERT_GT(SocketRecvFrom(fake, &from, &fromPort, buffer, int(sizeof(buffer))), 0);
        CObjnet record;
        record.StartSignature(NETSIG_CNETGAMEDESC_RECORD);
        record.WriteString(text);
        record.WriteUShort(1);
        record.WriteUShort(6);
        record.WriteUInt(NET_PROTOCOL_REVISION);
        record.End();
        CObjnet answer;
        answer.StartSignature(NETSIG_A_QUERY_GAMELIST);
        answer.WriteObject(&record);
        answer.End();
        ASSERT_GT(SocketSendTo(fake, kLoopback, fromPort, answer.GetData(), answer.GetSize()), 0);
        FindGames();
        const std::string name = !t.taken || std::string(text).size() > 31 ? "" : text;
        if (name.empty()) {
            EXPECT_EQ(ItemText("GamesList", 0), "NOGAMEFOUND");
        } else {
            const std::string line = name + "  (127.0.0.1:" + std::to_string(port + 1) + ") (1/6)";
            EXPECT_EQ(ItemText("GamesList", 0), line);
            ASSERT_TRUE(TestSelect("GamesList 0"));
            ExpectDrawnAsWritten("GameJoinName", line);
        }
        EXPECT_NO_THROW(CEGUI::System::getSingleton().renderAllGUIContexts());
        while (SocketCanReadTimeout(fake, 0, 0) == 1)
            SocketRecvFrom(fake, &from, &fromPort, buffer, int(sizeof(buffer)));
    }
    SocketClose(fake);
    EXPECT_FALSE(mode->IsFinished());
}

namespace {

std::u32string Shown(const CEGUI::String& text) {
    std::u32string out;
    for (CEGUI::String::const_iterator it = text.begin(); it != text.end(); ++it)
        out += char32_t(*it);
    return out;
}
std::u32string ShownIn(const char* window) {
    CEGUI::Window* w = gGUIMgr.GetWindow(window);
    return w ? Shown(w->getText()) : U"<none>";
}
std::u32string ShownLast(const char* list) {
    auto* l = dynamic_cast<CEGUI::Listbox*>(gGUIMgr.GetWindow(list));
    return l && l->getItemCount() ? Shown(l->getListboxItemFromIndex(l->getItemCount() - 1)->getText()) : U"<none>";
}

// This machine's LAN name for one test.
class LanName {
public:
    explicit LanName(const char* name) { setenv("TAVIRELO_TEST_LAN_NAME", name, 1); }
    ~LanName() { unsetenv("TAVIRELO_TEST_LAN_NAME"); }
};

}  // namespace

// Accented names and chat lines, typed on one machine, read as the same
// characters on the other: the games list and the join box, both player
// rows, both machines' chat. Before, each byte of an accent showed as a
// character of its own ("HÃ©lÃ¨ne", "NoÃ«l", "Ã§a va").
TEST_F(LobbyScreens, AClientSeesTheHostsAccentedNameAndChatAsTyped) {
    LanName me("Noël");
    HostOnPeer("Hélène");
    Enter();
    FindGames();
    const std::u32string game = U"Hélène  (127.0.0.1:" + GuiCodePoints(std::to_string(port + 1)) + U") (";
    auto* games = List("GamesList");
    ASSERT_TRUE(games && games->getItemCount() > 0);
    EXPECT_EQ(Shown(games->getListboxItemFromIndex(0)->getText()).rfind(game, 0), 0u);
    ASSERT_TRUE(TestSelect("GamesList 0"));
    EXPECT_EQ(ShownIn("GameJoinName"), Shown(games->getListboxItemFromIndex(0)->getText()));
    Click("BtnJoin");
    ASSERT_TRUE(Pump([this] { return mode->IsTeamScreenBuilt() && peer->listener.Has("added:1"); }));
    Settle();

    EXPECT_STREQ(peer->mgr.GetSlot(1).mName, "Noël");
    EXPECT_EQ(ShownIn("FramePlayersName1"), U"Hélène  LAN_NO_TEAM");
    EXPECT_EQ(ShownIn("FramePlayersName2"), U"Noël  LAN_NO_TEAM");
    EXPECT_EQ(ShownIn("PlayerName"), U"Noël");

    ASSERT_TRUE(peer->mgr.TCPSendChatMessage("ça va, Noël ?"));
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 1; }));
    EXPECT_EQ(ShownLast("ChatList"), U"Hélène: ça va, Noël ?");
    GuiSetWindowText(Window("ChatTextEntry"), "Très bien, Hélène !");
    Click("BtnChatSend");
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 2; }));
    EXPECT_EQ(ShownLast("ChatList"), U"Noël: Très bien, Hélène !");
    EXPECT_TRUE(peer->listener.Has("chat:1:Très bien, Hélène !"));

    // A line longer than the wire's 255 bytes is cut before the character
    // that would not fit whole, never inside it.
    std::string accents;
    for (int i = 0; i < 200; ++i)
        accents += "é";
    GuiSetWindowText(Window("ChatTextEntry"), accents);
    Click("BtnChatSend");
    const std::string sent = "chat:1:" + accents.substr(0, 254);
    ASSERT_TRUE(Pump([&] { return peer->listener.Has(sent); }));
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 3; }));
    EXPECT_EQ(ShownLast("ChatList"), U"Noël: " + GuiCodePoints(accents.substr(0, 254)));
}

TEST_F(LobbyScreens, AHostSeesAClientsAccentedNameAndChatAsTyped) {
    LanName me("Élodie");
    Enter();
    Click("BtnCreate");
    mode->Update();
    ASSERT_TRUE(mode->IsTeamScreenBuilt());
    Node& client = MakePeer();
    ASSERT_TRUE(client.mgr.JoinGame(kLoopback, g_NetMgr.GetPort(), "François"));
    ASSERT_TRUE(Pump([] { return g_NetMgr.GetPlayerCount() == 2; }));
    Settle();
    EXPECT_EQ(ShownIn("FramePlayersName1"), U"Élodie  LAN_NO_TEAM");
    EXPECT_EQ(ShownIn("FramePlayersName2"), U"François  LAN_NO_TEAM");
    EXPECT_STREQ(client.mgr.GetSlot(0).mName, "Élodie");

    ASSERT_TRUE(client.mgr.TCPSendChatMessage("Joséphine arrive"));
    ASSERT_TRUE(Pump([] { return Count("ChatList") == 1; }));
    EXPECT_EQ(ShownLast("ChatList"), U"François: Joséphine arrive");
    GuiSetWindowText(Window("ChatTextEntry"), "À tout de suite");
    Click("BtnChatSend");
    ASSERT_TRUE(Pump([&] { return client.listener.Has("chat:0:À tout de suite"); }));
    EXPECT_EQ(ShownLast("ChatList"), U"Élodie: À tout de suite");
}

}  // namespace
