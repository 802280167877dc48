// Names typed as a French keyboard gives them, through the window system's
// composed text, the frame listener and the GUI, into the quick match's
// player screen and on to its fill-teams screen: every screen shows the
// characters that were typed, read as code points.
#include "MenuTestUtil.h"
#include "WindowKeys.h"

#include <CMenuFillTeams.h>
#include <CMenuGameModeCarreer.h>
#include <CMenuGameModeQuickMatch.h>
#include <CWrapOgreCore.h>
#include <GuiText.h>
#include <PlatWindow.h>
#include <Platform.h>

#include <SDL.h>

#include <CEGUI/widgets/Editbox.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using QM = CMenuGameModeQuickMatch;

class TypedNames : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        mKeyboard = std::make_unique<WindowKeyboard>();
    }
    void TearDown() override {
        mKeyboard.reset();
        MenuTest::TearDown();
    }

    static void PushKey(SDL_Scancode key, bool down) { WindowKeyboard::Key(key, down); }
    static void PushText(const std::string& utf8) { WindowKeyboard::Text(utf8); }
    // One key giving one character, as the window system reports it.
    static void PushTypedCharacter(char32_t c) {
        PushKey(SDL_SCANCODE_A, true);
        PushText(GuiUtf8(std::u32string(1, c)));
        PushKey(SDL_SCANCODE_A, false);
    }
    static void PushPress(SDL_Scancode key) {
        PushKey(key, true);
        PushKey(key, false);
    }
    // The events pushed so far reach the game in one batch, as in one frame.
    static void Deliver() { WindowKeyboard::Deliver(); }
    static void Type(const std::string& utf8) {
        for (char32_t c : GuiCodePoints(utf8))
            PushTypedCharacter(c);
        Deliver();
    }
    static std::u32string Shown(const char* window) {
        CEGUI::Window* w = Window(window);
        EXPECT_NE(w, nullptr) << window;
        std::u32string out;
        if (w)
            for (CEGUI::String::const_iterator it = w->getText().begin(); it != w->getText().end(); ++it)
                out += char32_t(*it);
        return out;
    }
    static std::string Row(const char* prefix, int n, const char* suffix = "") {
        return prefix + std::to_string(n) + suffix;
    }
    static int Screen(CMenuGameMode& flow) { return flow.GetStateMachine()->GetCurrentState(); }

    std::unique_ptr<WindowKeyboard> mKeyboard;
};

struct TypedName {
    const char* typed;
    const char* kept;   // nine characters at most
};
const TypedName kNames[] = {
    {"Hélène", "Hélène"},       {"François", "François"},   {"Noël", "Noël"},
    {"Élodie", "Élodie"},       {"Joséphine", "Joséphine"}, {"Anne-Hélène", "Anne-Hélè"},
};

}  // namespace

// Six accented names typed into the name box: the box, the player's row and
// the flow hold what was typed (nine characters at most, counted as
// characters); choosing a row again puts the same name back in the box, a
// key that changes nothing leaves it whole, and a retyped name replaces it.
// The fill-teams screen then shows every name as typed. Before, the rows
// showed "HÃ©lÃ¨ne" and a reselected row saved the name garbled twice.
TEST_F(TypedNames, AccentedNamesShowAsTypedOnThePlayerScreenAndOnFillTeams) {
    QM flow(2);
    ASSERT_TRUE(flow.Init());
    flow.Next();
    ASSERT_EQ(Screen(flow), QM::SCREEN_NB_PLAYERS);
    Click("BtnP6");

    int n = 1;
    for (const TypedName& name : kNames) {
        SCOPED_TRACE(name.typed);
        Click(Row("BtnP", n, "Mod").c_str());
        Type(name.typed);   // the row's old name is selected: typing replaces it
        const std::u32string kept = GuiCodePoints(name.kept);
        EXPECT_EQ(Shown("EditName"), kept);
        EXPECT_EQ(Shown(Row("TxtP", n).c_str()), kept);
        EXPECT_EQ(flow.GetPlayerName(n - 1), name.kept);
        ++n;
    }
    n = 1;
    for (const TypedName& name : kNames) {
        SCOPED_TRACE(name.typed);
        Click(Row("BtnP", n, "Mod").c_str());
        EXPECT_EQ(Shown("EditName"), GuiCodePoints(name.kept));
        PushPress(SDL_SCANCODE_END);
        Deliver();
        EXPECT_EQ(Shown(Row("TxtP", n).c_str()), GuiCodePoints(name.kept));
        EXPECT_EQ(flow.GetPlayerName(n - 1), name.kept);
        ++n;
    }
    Click("BtnP3Mod");
    Type("Noëlle");
    EXPECT_EQ(Shown("TxtP3"), U"Noëlle");
    EXPECT_EQ(flow.GetPlayerName(2), "Noëlle");

    flow.SetNbPlayers(6);
    flow.SetGameType(3);
    while (Screen(flow) != QM::SCREEN_FILL_TEAMS && Screen(flow) < QM::SCREEN_STAGE)
        flow.Next();
    ASSERT_EQ(Screen(flow), QM::SCREEN_FILL_TEAMS);
    n = 1;
    for (const TypedName& name : kNames) {
        const std::string shown = n == 3 ? std::string("Noëlle") : name.kept;
        EXPECT_EQ(Shown(Row("BtnP", n).c_str()), GuiCodePoints(shown)) << n;
        ++n;
    }
}

// A dead key gives nothing of its own: the letter after it arrives as one
// composed character, and only once. Keys still edit the box in the order
// they were struck, whether between characters or after them in one batch.
// Before, dead keys gave nothing at all and "ë" could not be typed.
TEST_F(TypedNames, ADeadKeyAndItsLetterReachTheNameBoxAsOneCharacterInTheOrderTyped) {
    QM flow(2);
    ASSERT_TRUE(flow.Init());
    flow.Next();
    ASSERT_EQ(Screen(flow), QM::SCREEN_NB_PLAYERS);
    Click("BtnP1Mod");

    PushTypedCharacter(U'N');
    PushTypedCharacter(U'o');
    PushPress(SDL_SCANCODE_LEFTBRACKET);   // the diaeresis dead key: no text
    PushKey(SDL_SCANCODE_E, true);
    PushText("ë");
    PushKey(SDL_SCANCODE_E, false);
    PushTypedCharacter(U'l');
    Deliver();
    EXPECT_EQ(Shown("EditName"), U"Noël");
    EXPECT_EQ(flow.GetPlayerName(0), "Noël");

    // A character, Backspace, a character: the line the player meant.
    PushTypedCharacter(U'x');
    PushPress(SDL_SCANCODE_BACKSPACE);
    PushTypedCharacter(U'e');
    Deliver();
    EXPECT_EQ(Shown("EditName"), U"Noële");
    EXPECT_EQ(flow.GetPlayerName(0), "Noële");

    // A letter from beyond 16 bits, which the old character messages could
    // not carry, and one composed text of several characters.
    PushPress(SDL_SCANCODE_BACKSPACE);
    PushKey(SDL_SCANCODE_A, true);
    PushText("Éé");
    PushKey(SDL_SCANCODE_A, false);
    Deliver();
    EXPECT_EQ(Shown("EditName"), U"NoëlÉé");

    // Characters that draw nothing never go into a name: a zero-width space,
    // a soft hyphen, a right-to-left override, a C1 control.
    PushKey(SDL_SCANCODE_A, true);
    PushText("\xE2\x80\x8B\xC2\xAD\xE2\x80\xAE\xC2\x85");
    PushKey(SDL_SCANCODE_A, false);
    Deliver();
    EXPECT_EQ(Shown("EditName"), U"NoëlÉé");
    EXPECT_EQ(flow.GetPlayerName(0), "NoëlÉé");
}

// A name's last letter reaches the box in whichever order the window system
// sends it: after its key went up (a layout's letter sent through a spare
// key, as remote desktops and xdotool do), before it, or with no key at all.
// The stored name is what the box shows in every order, for a letter of its
// own, one composed through a dead key and a plain one, in the quick match's
// rows and in the career's one-player form. Before, only a key's release
// stored the box, and "Zoé" was kept as "Zo".
TEST_F(TypedNames, ANamesLastLetterIsKeptWhateverTheOrderOfItsKeyAndItsText) {
    enum Order { KeyDownUpThenText, TextBeforeKeyUp, TextWithoutKey };
    const struct {
        const char* what;
        Order order;
    } orders[] = {{"key down, key up, then the text", KeyDownUpThenText},
                  {"the text before the key up", TextBeforeKeyUp},
                  {"the text with no key at all", TextWithoutKey}};
    const struct {
        const char* what;
        bool deadKey;
        SDL_Scancode key;
        const char* letter;
    } letters[] = {{"an accented letter of its own", false, SDL_SCANCODE_2, "é"},
                   {"a letter composed through a dead key", true, SDL_SCANCODE_E, "ë"},
                   {"a plain letter", false, SDL_SCANCODE_A, "a"}};
    const struct {
        const char* what;
        std::function<CMenuGameMode*()> make;
        const char* choosePlayer;
        int player;   // 0-based
    } boxes[] = {{"the quick match's third player", [] { return new QM(2); }, "BtnP3", 2},
                 {"the career's player", [] { return new CMenuGameModeCarreer(2); }, nullptr, 0}};

    for (const auto& box : boxes) {
        for (const auto& order : orders) {
            for (const auto& letter : letters) {
                SCOPED_TRACE(std::string(box.what) + ", " + order.what + ", " + letter.what);
                std::unique_ptr<CMenuGameMode> flow(box.make());
                ASSERT_TRUE(flow->Init());
                flow->Next();
                ASSERT_EQ(Screen(*flow), QM::SCREEN_NB_PLAYERS);
                if (box.choosePlayer)
                    Click(box.choosePlayer);
                CEGUI::Editbox* edit = dynamic_cast<CEGUI::Editbox*>(Window("EditName"));
                ASSERT_NE(edit, nullptr);
                edit->activate();
                edit->setSelection(0, edit->getText().length());   // typing replaces the old name

                PushTypedCharacter(U'Z');
                PushTypedCharacter(U'o');
                if (letter.deadKey)
                    PushPress(SDL_SCANCODE_LEFTBRACKET);   // the dead key gives no text
                if (order.order != TextWithoutKey)
                    PushKey(letter.key, true);
                if (order.order == KeyDownUpThenText)
                    PushKey(letter.key, false);
                PushText(letter.letter);
                if (order.order == TextBeforeKeyUp)
                    PushKey(letter.key, false);
                Deliver();

                const std::string typed = std::string("Zo") + letter.letter;
                EXPECT_EQ(Shown("EditName"), GuiCodePoints(typed));
                EXPECT_EQ(Shown(Row("TxtP", box.player + 1).c_str()), GuiCodePoints(typed));
                EXPECT_EQ(flow->GetPlayerName(box.player), typed);
                Click("BtnValid");
                EXPECT_EQ(flow->GetPlayerName(box.player), typed);
                flow->Exit();
            }
        }
    }
}

// An editing key held down over five frames: its press, three of the
// system's repeats, its release. The name box edits once for the press and
// once for each repeat, as a desktop text box does, while the key's channel
// shows one press. Before, the repeats never reached the GUI: a held
// Backspace deleted one letter and stopped.
TEST_F(TypedNames, AHeldEditingKeyRepeatsInTheNameBoxWhileItsChannelShowsOnePress) {
    const struct {
        const char* what;
        SDL_Scancode before;   // tapped once first, if any
        SDL_Scancode held;
        SDL_Scancode after;    // tapped once last, if any
        const char32_t* shown;
    } cases[] = {
        {"Backspace", SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_BACKSPACE, SDL_SCANCODE_UNKNOWN, U"Mire"},
        {"Delete from the start", SDL_SCANCODE_HOME, SDL_SCANCODE_DELETE, SDL_SCANCODE_UNKNOWN, U"ille"},
        {"the left arrow, then Backspace", SDL_SCANCODE_UNKNOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_BACKSPACE,
         U"Mirille"},
    };
    QM flow(2);
    ASSERT_TRUE(flow.Init());
    flow.Next();
    ASSERT_EQ(Screen(flow), QM::SCREEN_NB_PLAYERS);
    Click("BtnP1Mod");
    CEGUI::Editbox* edit = dynamic_cast<CEGUI::Editbox*>(Window("EditName"));
    ASSERT_NE(edit, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit->activate();
        edit->setSelection(0, edit->getText().length());
        Type("Mireille");
        ASSERT_EQ(Shown("EditName"), U"Mireille");
        if (c.before != SDL_SCANCODE_UNKNOWN)
            PushPress(c.before);
        Deliver();

        EXPECT_EQ(WindowKeyboard::Hold(c.held, 3, *mKeys), 1);
        if (c.after != SDL_SCANCODE_UNKNOWN)
            PushPress(c.after);
        Deliver();
        EXPECT_EQ(Shown("EditName"), std::u32string(c.shown));
        EXPECT_EQ(flow.GetPlayerName(0), GuiUtf8(std::u32string(c.shown)));
    }
}
