// The prize-giving as a player sees it, on every venue a match is played on:
// the camera stands clear of everybody, the winners stand whole in the
// picture between the result text and the buttons, and nobody nearer the
// camera stands in front of them. Each match is played to one point, both
// sides by the computer, so the awards come after the first mene.
#include <E2EDriver.h>
#include <FrameChecks.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

const int kMatchMode = 0;
const unsigned kSeed = 20261213;

using Place = std::array<float, 3>;

// A person: an entity as tall as one, on a person's footprint (the ground,
// the balls and the sponsors' panel are not).
bool IsPerson(const e2e::LaidBody& b) {
    return b.high[1] - b.low[1] >= 1.0f && b.high[0] - b.low[0] <= 1.5f && b.high[2] - b.low[2] <= 1.5f;
}

// The body standing on a place: its footprint holds the place.
const e2e::LaidBody* BodyAt(const e2e::FrameLayout& layout, const Place& place) {
    for (const e2e::LaidBody& b : layout.bodies)
        if (IsPerson(b) && place[0] >= b.low[0] && place[0] <= b.high[0] && place[2] >= b.low[2] &&
            place[2] <= b.high[2])
            return &b;
    return nullptr;
}

// A box is the body standing still; a winner's arms go up this far over it.
const float kRaisedArms = 0.35f;

e2e::LaidBody WithReach(e2e::LaidBody b) {
    b.high[1] += kRaisedArms;
    return b;
}

// The nearest point of the box from the eye, as a distance.
float Distance(const float eye[3], const e2e::LaidBody& b) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float d = std::max({b.low[i] - eye[i], 0.0f, eye[i] - b.high[i]});
        sum += d * d;
    }
    return std::sqrt(sum);
}

// The box's corners on the screen; false when one lies behind the camera.
bool Projected(const e2e::FrameLayout& layout, const e2e::LaidBody& b, int width, int height, e2e::Box& box) {
    box = {1e9f, 1e9f, -1e9f, -1e9f};
    for (int corner = 0; corner < 8; ++corner) {
        float px = 0, py = 0;
        if (!layout.Project(corner & 1 ? b.high[0] : b.low[0], corner & 2 ? b.high[1] : b.low[1],
                            corner & 4 ? b.high[2] : b.low[2], width, height, px, py))
            return false;
        box.x0 = std::min(box.x0, px);
        box.y0 = std::min(box.y0, py);
        box.x1 = std::max(box.x1, px);
        box.y1 = std::max(box.y1, py);
    }
    return true;
}

float Overlap(const e2e::Box& a, const e2e::Box& b) {
    const float w = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
    const float h = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
    return w > 0 && h > 0 ? w * h : 0.0f;
}

std::string Name(const e2e::LaidBody& b) { return b.mesh; }

std::vector<std::string> AwardViewProblems(const e2e::Frame& frame, const e2e::FrameLayout& layout,
                                           const std::vector<Place>& winners) {
    std::vector<std::string> problems;
    if (!layout.hasEye || !layout.hasCamera)
        return {"the layout holds no camera"};
    for (const e2e::LaidBody& b : layout.bodies)
        if (IsPerson(b) && b.Contains(layout.eye[0], layout.eye[1], layout.eye[2], 0.15f))
            problems.push_back("the camera stands inside " + Name(b));

    // What covers part of the picture: the result's frame and text, the
    // buttons and their band (not the veil or the frames over all of it).
    std::vector<std::pair<std::string, e2e::Box>> covers;
    const float whole = 0.9f * float(frame.Width()) * float(frame.Height());
    for (const e2e::LaidWindow& w : layout.windows)
        if (w.area.Width() * w.area.Height() < whole)
            covers.emplace_back(w.name, w.area);
    for (const e2e::LaidElement& e : layout.elements)
        if (e.area.Width() * e.area.Height() < whole)
            covers.emplace_back(e.name, e.area);

    std::vector<const e2e::LaidBody*> winnerBodies;
    for (const Place& place : winners)
        winnerBodies.push_back(BodyAt(layout, place));
    for (size_t i = 0; i < winners.size(); ++i) {
        const std::string who = "winner " + std::to_string(i);
        const e2e::LaidBody* body = winnerBodies[i];
        if (!body) {
            problems.push_back(who + ": nobody drawn on the place the awards gave");
            continue;
        }
        e2e::Box box;
        if (!Projected(layout, WithReach(*body), frame.Width(), frame.Height(), box)) {
            problems.push_back(who + " (" + Name(*body) + ") stands partly behind the camera");
            continue;
        }
        if (box.x0 < 0 || box.y0 < 0 || box.x1 > frame.Width() || box.y1 > frame.Height())
            problems.push_back(who + " (" + Name(*body) + ") is cut by the picture's edge");
        if (box.Height() < 0.25f * frame.Height())
            problems.push_back(who + " is drawn less than a quarter of the picture high");
        for (const auto& cover : covers)
            if (Overlap(box, cover.second) > 0)
                problems.push_back(who + " lies under " + cover.first);
        const float near = Distance(layout.eye, *body);
        for (const e2e::LaidBody& other : layout.bodies) {
            if (!IsPerson(other) ||
                std::find(winnerBodies.begin(), winnerBodies.end(), &other) != winnerBodies.end())
                continue;
            e2e::Box in;
            if (Distance(layout.eye, other) + 0.2f > near || !Projected(layout, other, frame.Width(), frame.Height(), in))
                continue;
            if (Overlap(box, in) > 0.1f * box.Width() * box.Height())
                problems.push_back(Name(other) + " stands in front of " + who);
        }
    }
    // The winners stand beside one another, not one behind another.
    for (size_t i = 0; i < winnerBodies.size(); ++i)
        for (size_t j = i + 1; j < winnerBodies.size(); ++j) {
            e2e::Box a, b;
            if (winnerBodies[i] && winnerBodies[j] && Projected(layout, *winnerBodies[i], frame.Width(), frame.Height(), a) &&
                Projected(layout, *winnerBodies[j], frame.Width(), frame.Height(), b) &&
                Overlap(a, b) > 0.5f * std::min(a.Width() * a.Height(), b.Width() * b.Height()))
                problems.push_back("winners " + std::to_string(i) + " and " + std::to_string(j) +
                                   " hide one another");
        }
    return problems;
}

struct Venue {
    int location;
    const char* name;
    int gameType;   // players a side
};

}  // namespace

TEST(Awards, EveryVenueShowsTheWinnersWholeFromACameraClearOfEverybody) {
    // The demo plays doublettes at La Ciotat; a triplette stands three wide.
    const Venue venues[] = {{3, "la_ciotat", 2}, {0, "marseille", 3}, {1, "baltard", 2}, {2, "la_reunion", 2}};
    for (const Venue& venue : venues) {
        SCOPED_TRACE(venue.name);
        e2e::GameRun game(std::string("awards_") + venue.name);
        game.Seed(kSeed);
        game.FixedStepMs(100);
        game.StartMode(kMatchMode);
        game.Toss(0);
        game.Env("TAVIRELO_TEST_TARGET", "1");
        game.Match({"GAMEPARAMS.QuickMatch=1", "NbPlayers=0", "GameType=" + std::to_string(venue.gameType),
                    "TeamA=8", "TeamB=9", "location=" + std::to_string(venue.location), "IsRegional=0"});
        ASSERT_TRUE(game.Start());
        ASSERT_TRUE(game.WaitWhileProgressing("^state CQMGMAwardsState$", e2e::kMatchStallSeconds)) << game.Log();
        std::vector<Place> winners;
        for (int i = 0; i < venue.gameType; ++i) {
            std::string line;
            ASSERT_TRUE(game.WaitFor("^awards actor " + std::to_string(i) + " ", 60, &line)) << game.Log();
            const std::vector<std::string> w = e2e::Words(line);
            ASSERT_EQ(w.size(), 6u) << line;
            winners.push_back({std::stof(w[3]), std::stof(w[4]), std::stof(w[5])});
        }
        const std::filesystem::path shot = game.Screenshot(std::string("awards_") + venue.name + ".png");
        e2e::Frame frame;
        e2e::FrameLayout layout;
        ASSERT_TRUE(frame.Load(shot) && layout.Load(e2e::LayoutOf(shot))) << "no screenshot of the awards";
        const std::vector<std::string> problems = AwardViewProblems(frame, layout, winners);
        EXPECT_TRUE(problems.empty()) << shot << "\n" << e2e::Describe(problems);
        game.Command("quit");
        EXPECT_TRUE(game.WaitExit(60));
    }
}
