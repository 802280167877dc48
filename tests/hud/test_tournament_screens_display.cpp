// The tournament screens and the credits drawn over the engine on a real
// main window (needs a display: runs under xvfb-run), from the assembled
// media: each screen filled as a tournament would fill it, its picture saved
// under the build tree (stage/game/test_tournament_screens/, and a folder
// beside it for each other window size) and checked to be more than its
// background.
#include <CGUIMgr.h>
#include <CHUDAffrontements.h>
#include <CHUDCredits.h>
#include <CHUDQualification.h>
#include <CHUDTournamentResult.h>
#include <CHUDVictory.h>
#include <CKEMFrameWork.h>
#include <CKEMSceneGraph.h>
#include <CLangDB.h>
#include <COverlayHolder.h>
#include <CSceneMgr.h>
#include <CTournament.h>
#include <CWindowEffectMgr.h>
#include <CWrapOgreCore.h>
#include <CWrapOgreSystem.h>
#include <HalTimer.h>
#include <PlatWindow.h>
#include <GuiText.h>
#include <Team.h>
#include <TeamDB.h>

#include <OgreDataStream.h>
#include <OgreImage.h>
#include <OgreRenderWindow.h>

#include <CEGUI/Font.h>
#include <CEGUI/Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool MouseAway(float& x, float& y) {
    x = 0.995f;
    y = 0.995f;
    return true;
}
uint16_t NoButton(int) { return 0; }

class FinishedTournament : public CTournament {
public:
    std::vector<Team*> mRanking;
    void SetMatchResult(MatchSides&, MatchScores&) override {}
    bool IsFinished() override { return true; }
    void Advance() override {}
    void GetTeams(std::vector<Team*>& teams) override { teams = mRanking; }
    void GetCurrentMatches(TournamentMatchList&) override {}
    void GetPhaseMatches(TournamentMatchList&, int) override {}
    void GetPhases(TournamentPhaseList&) override {}
    void GetInfo(TournamentInfo& info) override { info.mFormat = 1; }
    bool IsNewStep() override { return false; }
};

PairingTeam Side(const std::string& name, int score, std::vector<std::string> players = {}) {
    PairingTeam team;
    team.mName = name;
    team.mScore = score;
    team.mComputer = players.empty();
    for (size_t k = 0; k < players.size() && k < 3; ++k)
        team.mPlayers[k] = players[k];
    return team;
}

const char* const kRegions[16] = {"Aquitaine",   "Auvergne",      "Bourgogne",     "Bretagne",
                                  "Champagne-Ardenne", "Corse",  "Franche-Comte", "Ile de France",
                                  "Languedoc-Roussillon", "Lorraine", "Midi-Pyrenees", "Nord-Pas-de-Calais",
                                  "Picardie",    "Poitou-Charentes", "Provence-Alpes-Cote-d-Azur", "Rhone-Alpes"};

// Pools: the first team of the first pool is the player's.
PairingLines Pool(int pool, bool played) {
    PairingLines lines;
    const int base = 4 * pool;
    lines.mMatch[0].mFirst = Side(kRegions[base], played ? 13 : -1);
    if (pool == 0)
        lines.mMatch[0].mFirst = Side(kRegions[base], played ? 13 : -1, {"Lea Marvel", "Hugo Tessier", "Ines Bardot"});
    lines.mMatch[0].mSecond = Side(kRegions[base + 1], played ? 4 + pool : -1);
    lines.mMatch[0].mFirstWon = true;
    lines.mMatch[1].mFirst = Side(kRegions[base + 2], played ? 9 : -1);
    lines.mMatch[1].mSecond = Side(kRegions[base + 3], played ? 13 : -1);
    lines.mMatch[1].mFirstWon = false;
    return lines;
}

TeamLine Line(const std::string& name, int score, bool human = false) {
    TeamLine line;
    line.mPlayerCount = 3;
    line.mName = name;
    line.mScore = score;
    line.mWon = score >= 13;   // these matches are the computer's, played to 13
    line.mComputer = !human;
    if (human) {
        line.mPlayers[0] = "Lea Marvel";
        line.mPlayers[1] = "Hugo Tessier";
        line.mPlayers[2] = "Ines Bardot";
    }
    return line;
}

class TournamentScreensOnWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Kept between runs: each test runs as a program of its own and
        // leaves its pictures beside the others'.
        sDir = fs::path(KEM_STAGE_DIR) / "game" / "test_tournament_screens";
        fs::create_directories(sDir);
        for (const char* file : {"KEM.ogre_plugins.cfg", "KEM.ogre.cfg", "KEM.ogre_config.cfg", "KEM.ogre_resources.cfg"})
            fs::copy_file(fs::path(KEM_STAGE_DIR) / "game" / "bin" / file, sDir / file,
                          fs::copy_options::overwrite_existing);
    }

    void SetUp() override {
        mOldDir = fs::current_path();
        mDir = sDir;
        if (mWidth != 0) {
            // A folder of the size's own beside it (the sizes' tests run side
            // by side; the engine's resource paths are relative), its engine
            // set to draw at that size.
            mDir = sDir.string() + "_" + std::to_string(mWidth) + "x" + std::to_string(mHeight);
            fs::create_directories(mDir);
            for (const char* file : {"KEM.ogre_plugins.cfg", "KEM.ogre_config.cfg", "KEM.ogre_resources.cfg"})
                fs::copy_file(sDir / file, mDir / file, fs::copy_options::overwrite_existing);
            std::ifstream in(sDir / "KEM.ogre.cfg");
            std::ofstream out(mDir / "KEM.ogre.cfg");
            for (std::string line; std::getline(in, line);)
                out << (line.rfind("Video Mode=", 0) == 0
                            ? "Video Mode=" + std::to_string(mWidth) + " x " + std::to_string(mHeight)
                            : line)
                    << "\n";
        }
        fs::current_path(mDir);
        mSavedInput = CGUIMgr::InputHooks();
        CGUIMgr::InputHooks() = {&MouseAway, &NoButton};
        // The engine sizes the window to its video mode.
        mWindow = PlatCreateMainWindow("Tavirelo", 800, 600);
        ASSERT_NE(mWindow, 0u);
        gKEMFrameWork.Init();
        gKEMFrameWork.CreateRenderWindow(mWindow);
        mStarted = true;
        gKEMFrameWork.RegisterFrameListener();
        CKEMSceneGraph::CreateRootNode();
        CKEMSceneGraph::CreateDefaultCamera();
        PlatShowMainWindow();

        CLangDB::Instance().Load();
        ASSERT_GT(CLangDB::Instance().GetCount(), 0u);
        gGUIMgr.SetGlyphSet(CLangDB::Instance().GetCharacters());
        ASSERT_TRUE(gGUIMgr.Init());
        ASSERT_TRUE(gGUIMgr.LoadScheme("Tavirelo_GUI.scheme"));
        gGUIMgr.SetDefaultFont("lucida-10");
        // As in the game: the cursor, drawn last over the whole display,
        // leaves the next frame's clear unclipped.
        gGUIMgr.SetDefaultCursor("Tavirelo_GUI");
        TeamDB::Init();
        CWindowEffectMgr::Create();
        HideAllOverlays();
        gSceneMgr.Start();
    }

    void TearDown() override {
        gSceneMgr.Stop();
        g_pCurrentTournament = nullptr;
        CWindowEffectMgr::Free();
        gGUIMgr.Term();
        if (mStarted) {
            CKEMSceneGraph::DestroyRootNode();
            CKEMSceneGraph::DestroyDefaultCamera();
            gKEMFrameWork.Term();
        }
        PlatDestroyMainWindow();
        CGUIMgr::InputHooks() = mSavedInput;
        CLangDB::Instance().Clear();
        fs::current_path(mOldDir);
    }

    Ogre::RenderWindow* Window() { return gKEMFrameWork.GetGraphicsSystem()->GetCore()->GetRenderWindow(); }

    // A few frames (the GUI draws what changed at the next one), then the
    // window's picture, saved into the file.
    Ogre::Image Picture(const std::string& file) {
        for (int i = 0; i < 3; ++i)
            gSceneMgr.Manage();
        const fs::path png = mDir / file;
        Window()->writeContentsToFile(png.string());
        std::ifstream in(png, std::ios::binary);
        Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(&in, false));
        Ogre::Image image;
        image.load(stream, "png");
        return image;
    }

    // The picture's number of distinct colours.
    size_t Shot(const std::string& file) {
        const Ogre::Image image = Picture(file);
        std::set<uint32_t> colours;
        for (size_t y = 0; y < image.getHeight(); y += 3)
            for (size_t x = 0; x < image.getWidth(); x += 3) {
                const Ogre::ColourValue c = image.getColourAt(x, y, 0);
                colours.insert(c.getAsARGB() & 0xF0F0F0u);
            }
        return colours.size();
    }

    static inline fs::path sDir;
    // The window's size; 0: the engine's configured video mode (640 x 480).
    int mWidth = 0, mHeight = 0;
    fs::path mDir;   // where the engine's files and the pictures are
    fs::path mOldDir;
    PlatWindowHandle mWindow = 0;
    bool mStarted = false;
    CGUIInputHooks mSavedInput;
};

// The menus' plain background alone has a handful of colours: a screen with
// its texts, lines, flags and pictures has many more.
const size_t kMoreThanABackground = 40;

// Contrast of two colours as the web's accessibility rules reckon it.
double Luminance(const Ogre::ColourValue& c) {
    const auto linear = [](float v) { return v <= 0.04045f ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}
double Contrast(const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
std::string Rgb(const Ogre::ColourValue& c) {
    return std::to_string(int(c.r * 255 + 0.5f)) + "," + std::to_string(int(c.g * 255 + 0.5f)) + "," +
           std::to_string(int(c.b * 255 + 0.5f));
}

// A line's text and background in a picture: the background is the colour
// most of the window's pixels show, the text the one that stands out most
// from it (the core of a letter's stroke).
struct LineColours {
    Ogre::ColourValue text, background;
};
LineColours ColoursIn(const Ogre::Image& image, const CEGUI::Rectf& area) {
    std::map<uint32_t, int> counts;
    std::map<uint32_t, Ogre::ColourValue> colours;
    const size_t left = size_t(std::max(0.0f, area.left())), top = size_t(std::max(0.0f, area.top()));
    const size_t right = std::min(size_t(image.getWidth()), size_t(area.right()));
    const size_t bottom = std::min(size_t(image.getHeight()), size_t(area.bottom()));
    for (size_t y = top; y < bottom; ++y)
        for (size_t x = left; x < right; ++x) {
            const Ogre::ColourValue c = image.getColourAt(x, y, 0);
            ++counts[c.getAsARGB() & 0xFFFFFFu];
            colours[c.getAsARGB() & 0xFFFFFFu] = c;
        }
    LineColours line;
    int most = 0;
    for (const auto& count : counts)
        if (count.second > most) {
            most = count.second;
            line.background = colours[count.first];
        }
    double best = 0.0;
    for (const auto& colour : colours)
        if (Contrast(colour.second, line.background) > best) {
            best = Contrast(colour.second, line.background);
            line.text = colour.second;
        }
    return line;
}

}  // namespace

TEST_F(TournamentScreensOnWindow, BracketScreens) {
    {
        CHUDAffrontementsStepOne screen;
        for (int pool = 0; pool < 4; ++pool)
            screen.ShowMatch(Pool(pool, false), pool);
        EXPECT_GT(Shot("bracket_pools.png"), kMoreThanABackground);
    }
    {
        CHUDAffrontementsStepTwo screen;
        for (int pool = 0; pool < 4; ++pool)
            screen.ShowMatch(Pool(pool, true), pool);
        EXPECT_GT(Shot("bracket_matches.png"), kMoreThanABackground);
    }
    {
        CHUDAffrontementsStep16Finale screen;
        for (int group = 0; group < 4; ++group) {
            screen.ShowMatch(Pool(group, true), group);
            const PairingLines lines = Pool(group, true);
            screen.SetTeamLine(18 + 2 * group, Line(lines.mMatch[0].mFirst.mName, 13, group == 0));
            screen.SetTeamLine(17 + 2 * group, Line(lines.mMatch[1].mSecond.mName, 13));
        }
        EXPECT_GT(Shot("bracket_last16.png"), kMoreThanABackground);
    }
}

// The same screens in a window of another size: the game's own 640 x 480
// and a large 1280 x 1024.
class TournamentScreensOnWindowOfSize : public TournamentScreensOnWindow,
                                        public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    TournamentScreensOnWindowOfSize() {
        mWidth = GetParam().first;
        mHeight = GetParam().second;
    }
};

// The gamer's own team on the last sixteen: the highlighted line reads
// against its box in every phase of its blink (the blink takes its alpha down
// from 1 and back each second of game time), at least as well as the web's
// rules ask of small text, 4.5 to 1, at every window size. The letters are
// the pixels that stand out from the box at the blink's top; at 640 x 480
// their strokes are a pixel or less wide, and the box shows through most of
// them: half of them, not only the brightest, must read at 4.5 to 1. Its
// team name stands on one line of the box as the others' do, not pushed out
// of it by its players' names.
TEST_P(TournamentScreensOnWindowOfSize, TheGamersOwnLineReadsInEveryPhaseOfItsBlink) {
    CHUDAffrontementsStep16Finale screen;
    for (int group = 0; group < 4; ++group)
        screen.ShowMatch(Pool(group, true), group);
    CEGUI::Window* own = gGUIMgr.GetWindow("TeamText1");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(GuiWindowText(own), "Aquitaine");
    // The line's middle half: the box's frame runs along its top and bottom.
    CEGUI::Rectf area = own->getUnclippedOuterRect().get();
    area.d_min.d_y += area.getHeight() / 4;
    area.d_max.d_y -= area.getHeight() / 4;
    const uint32_t savedTime = gTimer.mGameTime;
    std::vector<std::pair<size_t, size_t>> letters;
    std::vector<double> medians;
    const std::string size = std::to_string(mWidth) + "x" + std::to_string(mHeight);
    for (uint32_t phase : {0u, 250u, 500u, 750u, 999u}) {
        gTimer.mGameTime = 7000 + phase;
        CWindowEffectMgr::Update();
        const Ogre::Image picture = Picture("bracket_own_line_" + std::to_string(phase) + ".png");
        ASSERT_EQ(picture.getWidth(), size_t(mWidth));
        const LineColours line = ColoursIn(picture, area);
        if (letters.empty()) {
            for (size_t y = size_t(std::max(0.0f, area.top())); y < size_t(area.bottom()); ++y)
                for (size_t x = size_t(std::max(0.0f, area.left())); x < size_t(area.right()); ++x)
                    if (Contrast(picture.getColourAt(x, y, 0), line.background) >= 1.5)
                        letters.emplace_back(x, y);
            ASSERT_GT(letters.size(), 20u) << "the team's name is drawn";
        }
        std::vector<double> contrasts;
        for (const auto& at : letters)
            contrasts.push_back(Contrast(picture.getColourAt(at.first, at.second, 0), line.background));
        std::sort(contrasts.begin(), contrasts.end());
        const double median = contrasts[contrasts.size() / 2];
        EXPECT_GE(median, 4.5) << phase << " ms into the blink, half the letters' pixels on "
                               << Rgb(line.background);
        // The highlight, not the other lines' white.
        EXPECT_LT(line.text.b, 0.75f * line.text.g) << Rgb(line.text);
        medians.push_back(median);
        printf("own line at %s, %u ms into the blink: half its letters' pixels at %.2f to 1 or more, the "
               "brightest %s on %s at %.2f to 1\n",
               size.c_str(), phase, median, Rgb(line.text).c_str(), Rgb(line.background).c_str(),
               Contrast(line.text, line.background));
    }
    EXPECT_LT(medians.back(), medians.front()) << "the line blinks";
    gTimer.mGameTime = savedTime;
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, TournamentScreensOnWindowOfSize,
                         ::testing::Values(std::make_pair(640, 480), std::make_pair(1280, 1024)),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

TEST_F(TournamentScreensOnWindow, QualificationScreens) {
    {
        CHUDQualification screen;
        for (int pool = 0; pool < 4; ++pool)
            screen.Fill(pool, Pool(pool, false));
        EXPECT_GT(Shot("qualifications.png"), kMoreThanABackground);
    }
    {
        CHUDQualificationResult screen;
        for (int pool = 0; pool < 4; ++pool)
            screen.Fill(pool, Pool(pool, true));
        EXPECT_GT(Shot("qualification_results.png"), kMoreThanABackground);
    }
    {
        // The second pool's play-off still to come, the gamers' team in it.
        CHUDQualificationResult screen;
        for (int pool = 0; pool < 4; ++pool) {
            PairingLines lines = Pool(pool, true);
            if (pool == 1) {
                lines.mMatch[1].mFirst = Side(kRegions[6], -1, {"Lea Marvel", "Hugo Tessier", "Ines Bardot"});
                lines.mMatch[1].mSecond = Side(kRegions[14], -1);
            }
            screen.Fill(pool, lines);
        }
        EXPECT_GT(Shot("qualification_results_playoff.png"), kMoreThanABackground);
    }
}

TEST_F(TournamentScreensOnWindow, ResultTree) {
    CHUDTournamentResult screen;
    for (int n = 1; n <= 8; ++n)
        screen.SetTeamLine(n, Line(kRegions[n - 1], n % 2 ? 13 : 3 + n, n == 1));
    for (int n = 9; n <= 12; ++n)
        screen.SetTeamLine(n, Line(kRegions[2 * (n - 9)], n % 2 ? 13 : 8, n == 9));
    // The gamers' final, won at 10: their 10 in the winners' green.
    TeamLine gamers = Line(kRegions[0], 10, true);
    gamers.mWon = true;
    screen.SetTeamLine(13, gamers);
    screen.SetTeamLine(14, Line(kRegions[4], 6));
    screen.SetTeamLine(15, Line(kRegions[2], 13));
    screen.SetTeamLine(16, Line(kRegions[6], 6));
    screen.SetTeamLine(17, Line(kRegions[0], -1, true));
    screen.SetTeamLine(18, Line(kRegions[2], -1));
    EXPECT_GT(Shot("result_tree.png"), kMoreThanABackground);
}

TEST_F(TournamentScreensOnWindow, VictoryPodium) {
    Team first("Bretagne"), second("Ile de France"), third("Provence-Alpes-Cote-d-Azur");
    first.mRegionId = TeamDB::GetRegionId("Bretagne");
    second.mRegionId = TeamDB::GetRegionId("Ile de France");
    third.mRegionId = TeamDB::GetRegionId("Provence-Alpes-Cote-d-Azur");
    FinishedTournament tournament;
    tournament.mRanking = {&first, &second, &third};
    g_pCurrentTournament = &tournament;
    {
        CHUDVictory screen;
        screen.ShowPodium(&first, &second, &third);
        screen.ShowAwards(&first, &second, &third);
        EXPECT_GT(Shot("victory.png"), kMoreThanABackground);
    }
    {
        // A tournament of two teams: the third place stays empty.
        tournament.mRanking = {&first, &second};
        CHUDVictory screen;
        screen.ShowPodium(&first, &second, nullptr);
        screen.ShowAwards(&first, &second, nullptr);
        EXPECT_GT(Shot("victory_two_teams.png"), kMoreThanABackground);
    }
}

TEST_F(TournamentScreensOnWindow, CreditsRoll) {
    CHUDCredits credits;
    ASSERT_FALSE(credits.GetLines().empty());
    gTimer.mGameDeltaMs = 100.0f;
    // Some 13 s in: the first titles and names are on the screen.
    for (int frame = 0; frame < 130; ++frame)
        credits.Update();
    EXPECT_GT(Shot("credits.png"), 8u);
    EXPECT_FALSE(credits.mFinished);
    gTimer.mGameDeltaMs = 0.0f;
}
