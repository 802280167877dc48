// The LAN ball-position body as a relay between two machines reads and
// rewrites it, and the hostile bodies the relay sends in place of the
// host's: for the LAN sound games.
#pragma once

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lanrelay {

// What a peer's sounds may be, at most, for the receiver's checks: a knock
// at the tuning's top gain and the click's lowest pitch, a landing likewise,
// two sounding together, a throw replayed for as long as the settle limit
// allows (242 frames 128 ms apart).
struct Loudest {
    float knockGain = 1.0f, knockPitch = 0.9f;
    float landingGain = 0.9f, landingPitch = 0.8f;
    uint32_t apartMs = 250;
    uint32_t atOnce = 2;
    uint32_t frames = 242, stride = 8;
    float circleSpeed = 4.0f, circleRadius = 0.5f;   // m/s, m
};

inline uint32_t Be32(const std::vector<unsigned char>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

inline void PutBe32(std::vector<unsigned char>& b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}

inline float LeFloat(const std::vector<unsigned char>& b, size_t at) {
    float v;
    std::memcpy(&v, b.data() + at, 4);   // little-endian on this machine, as on the wire
    return v;
}

inline void PutFloat(std::vector<unsigned char>& b, float v) {
    unsigned char raw[4];
    std::memcpy(raw, &v, 4);
    b.insert(b.end(), raw, raw + 4);
}

// A ball-position message (after its length) as the relay reads it.
struct Body {
    struct Frame {
        uint8_t shown;
        float place[3];
        bool operator!=(const Frame& o) const {
            return place[0] != o.place[0] || place[1] != o.place[1] || place[2] != o.place[2];
        }
    };
    struct Block {
        uint8_t index;
        std::string name;
        int32_t state, visible, physics;
        float place[3];
        std::vector<Frame> frames;
        bool Boule() const { return name.rfind("boule", 0) == 0; }
        bool InPlay(size_t f) const {
            return state != 0 && ((f < frames.size() && frames[f].shown == 1) || (f > 0 && frames[f - 1].shown == 1));
        }
        // Moving between frame f - 1 and f.
        bool Moves(size_t f) const { return f > 0 && f < frames.size() && frames[f] != frames[f - 1]; }
        // Moving within two frames of f, as the receiver looks at an impact.
        bool MovesAround(size_t f) const {
            bool moves = false;
            for (size_t k = f > 2 ? f - 1 : 1; k <= f + 2; ++k)
                moves = moves || Moves(k);
            return moves;
        }
    };
    struct Sound {
        uint32_t time;
        uint8_t kind, ball;
        float gain, pitch;
    };
    std::vector<unsigned char> head;   // type, client id, controller
    uint32_t count = 0, stride = 1;
    std::vector<Block> blocks;
    std::vector<Sound> sounds;
    std::vector<Sound> rolls;   // kind: 0 level, 1 hop, 2 end

    uint32_t Spacing() const { return stride * 16; }
    bool Read(const std::vector<unsigned char>& m) {
        if (m.size() < 16)
            return false;
        head.assign(m.begin(), m.begin() + 12);
        const uint32_t word = Be32(m, 12);
        count = word & 0xFFFFu;
        stride = (word >> 16) + 1;
        size_t at = 16;
        while (at < m.size() && m[at] != 0xFF && m[at] != 0xFE) {
            if (at + 5 > m.size())
                return false;
            Block b;
            b.index = m[at];
            const uint32_t length = Be32(m, at + 1);
            if (at + 5 + length + 24 + 13 * size_t(count) > m.size())
                return false;
            b.name.assign(m.begin() + long(at + 5), m.begin() + long(at + 5 + length));
            at += 5 + length;
            b.state = int32_t(Be32(m, at));
            b.visible = int32_t(Be32(m, at + 4));
            b.physics = int32_t(Be32(m, at + 8));
            for (int k = 0; k < 3; ++k)
                b.place[k] = LeFloat(m, at + 12 + 4 * k);
            at += 24;
            for (uint32_t f = 0; f < count; ++f, at += 13)
                b.frames.push_back({m[at], {LeFloat(m, at + 1), LeFloat(m, at + 5), LeFloat(m, at + 9)}});
            blocks.push_back(b);
        }
        if (at < m.size() && m[at] == 0xFF) {
            if (at + 5 > m.size())
                return false;
            const uint32_t n = Be32(m, at + 1);
            at += 5;
            if (at + 14 * size_t(n) > m.size())
                return false;
            for (uint32_t k = 0; k < n; ++k, at += 14)
                sounds.push_back({Be32(m, at), m[at + 4], m[at + 5], LeFloat(m, at + 6), LeFloat(m, at + 10)});
        }
        // The rolls, last: the relay's own frames carry rolls of its own.
        if (at < m.size() && m[at] == 0xFE) {
            if (at + 5 > m.size())
                return false;
            at += 5 + 14 * size_t(Be32(m, at + 1));
        }
        return at == m.size();
    }
    std::vector<unsigned char> Write() const {
        std::vector<unsigned char> out(head);
        PutBe32(out, count | ((stride - 1) << 16));
        for (const Block& b : blocks) {
            out.push_back(b.index);
            PutBe32(out, uint32_t(b.name.size()));
            out.insert(out.end(), b.name.begin(), b.name.end());
            PutBe32(out, uint32_t(b.state));
            PutBe32(out, uint32_t(b.visible));
            PutBe32(out, uint32_t(b.physics));
            for (float v : b.place)
                PutFloat(out, v);
            for (const Frame& f : b.frames) {
                out.push_back(f.shown);
                for (float v : f.place)
                    PutFloat(out, v);
            }
        }
        // The sounds' and the rolls' sections share one record.
        const auto section = [&out](uint8_t mark, const std::vector<Sound>& records) {
            if (records.empty())
                return;
            out.push_back(mark);
            PutBe32(out, uint32_t(records.size()));
            for (const Sound& s : records) {
                PutBe32(out, s.time);
                out.push_back(s.kind);
                out.push_back(s.ball);
                PutFloat(out, s.gain);
                PutFloat(out, s.pitch);
            }
        };
        section(0xFF, sounds);
        section(0xFE, rolls);
        return out;
    }
    // The longest stream: every ball's frames `frames` long (`place` for frame f).
    template <typename Place>
    void Stretch(const Loudest& loudest, Place place) {
        count = loudest.frames;
        stride = loudest.stride;
        for (Block& b : blocks) {
            std::vector<Frame> frames;
            for (uint32_t f = 0; f < count; ++f)
                frames.push_back(place(b, f));
            b.frames = frames;
        }
    }
    // At every apartMs, the loudest impacts of boules in play and moving
    // then, where the frames show their cause: knocks while a second boule
    // in play touches the mover, else landings while it comes down.
    void LoudestSounds(const Loudest& loudest) {
        sounds.clear();
        const uint32_t spacing = Spacing(), length = count * spacing;
        auto touches = [&](const Block& b, size_t f) {
            for (const Block& o : blocks)
                if (&o != &b && o.Boule() && o.InPlay(f) && f < o.frames.size() &&
                    std::hypot(o.frames[f].place[0] - b.frames[f].place[0], o.frames[f].place[1] - b.frames[f].place[1],
                               o.frames[f].place[2] - b.frames[f].place[2]) < 0.08)
                    return true;
            return false;
        };
        auto comesDown = [](const Block& b, size_t f) {
            for (size_t k = f > 2 ? f - 1 : 1; k < b.frames.size() && k <= f + 2; ++k)
                if (b.frames[k].place[1] < b.frames[k - 1].place[1])
                    return true;
            return false;
        };
        for (uint32_t t = 0; t <= length && sounds.size() < 128; t += loudest.apartMs) {
            const size_t f = std::min<size_t>(t / spacing, count ? count - 1 : 0);
            std::vector<const Block*> movers;
            bool knock = false;
            for (const Block& b : blocks) {
                if (!b.Boule() || !b.InPlay(f) || !b.MovesAround(f))
                    continue;
                if (touches(b, f) && !knock)
                    movers.clear();
                knock = knock || touches(b, f);
                if (touches(b, f) || (!knock && comesDown(b, f)))
                    movers.push_back(&b);
            }
            for (uint32_t k = 0; k < loudest.atOnce && !movers.empty() && sounds.size() < 128; ++k) {
                const Block& b = *movers[std::min<size_t>(k, movers.size() - 1)];
                sounds.push_back({t, uint8_t(knock ? 1 : 0), b.index, knock ? loudest.knockGain : loudest.landingGain,
                                  knock ? loudest.knockPitch : loudest.landingPitch});
            }
        }
    }
    // The loudest knocks a sender's frames can hold: wherever two boules in
    // play pass through each other between two frames at a closing pace that
    // gives the tuning's top gain, both their knocks at full gain, no closer
    // to the last ones than apartMs (two sounding at once at most).
    void MeetingKnocks(const Loudest& loudest) {
        sounds.clear();
        const uint32_t spacing = Spacing();
        const float dt = float(spacing) / 1000.0f;
        // A knock's level reaches the top at 6 m/s; the receiver allows a
        // step's mean pace half as much again. A tenth more for the float steps.
        const float topClosing = 6.0f / 1.5f * 1.1f;
        const float reach = 0.06f;   // within two boule radii, well inside the touch
        uint32_t last = 0;
        bool any = false;
        for (size_t f = 2; f < count && sounds.size() + 2 <= 128; ++f) {
            const uint32_t t = uint32_t(f) * spacing;
            if (any && t - last < loudest.apartMs)
                continue;
            for (size_t i = 0; i < blocks.size(); ++i) {
                const Block& a = blocks[i];
                if (!a.Boule() || a.state != 1 || !a.InPlay(f) || f >= a.frames.size())
                    continue;
                for (size_t j = i + 1; j < blocks.size(); ++j) {
                    const Block& b = blocks[j];
                    if (!b.Boule() || b.state != 1 || !b.InPlay(f) || f >= b.frames.size())
                        continue;
                    float p[3], q[3];
                    for (int k = 0; k < 3; ++k) {
                        p[k] = a.frames[f - 1].place[k] - b.frames[f - 1].place[k];
                        q[k] = a.frames[f].place[k] - b.frames[f].place[k];
                    }
                    const float d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
                    const float step2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                    const float along = step2 > 0.0f ? std::clamp(-(p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / step2, 0.0f, 1.0f) : 0.0f;
                    const float nearest = std::hypot(p[0] + d[0] * along, p[1] + d[1] * along, p[2] + d[2] * along);
                    if (nearest > reach || std::sqrt(step2) / dt < topClosing || (any && t - last < loudest.apartMs))
                        continue;
                    sounds.push_back({t, 1, a.index, loudest.knockGain, loudest.knockPitch});
                    sounds.push_back({t, 1, b.index, loudest.knockGain, loudest.knockPitch});
                    last = t;
                    any = true;
                }
            }
        }
    }
};

// The block of the ball a body's frames move the furthest: the thrown one.
inline const Body::Block* Thrown(const Body& body) {
    const Body::Block* thrown = nullptr;
    double longest = -1.0;
    for (const Body::Block& b : body.blocks) {
        double path = 0.0;
        for (size_t f = 1; f < b.frames.size(); ++f)
            path += std::hypot(b.frames[f].place[0] - b.frames[f - 1].place[0],
                               b.frames[f].place[1] - b.frames[f - 1].place[1],
                               b.frames[f].place[2] - b.frames[f - 1].place[2]);
        if (path > longest) {
            longest = path;
            thrown = &b;
        }
    }
    return thrown;
}

inline double Apart(const Body::Frame& a, const Body::Frame& b) {
    return std::hypot(a.place[0] - b.place[0], a.place[1] - b.place[1], a.place[2] - b.place[2]);
}

// What the relay sends the client in place of one of the host's bodies:
// a throw of the target ball standing still for the longest stream; the
// first throw of a boule with the thrower's frames spaced out, as far as a
// sender spaces them; the first with a second boule in play with the
// thrower's frames and full knocks of its boule in flight (no other boule
// within a metre), then that boule creeping on 0.1 mm a frame, touching
// nothing, with a full knock every 85 ms; every later one with the boules
// in play circling the target ball for the longest stream; the spaced and
// the circling with the loudest impacts the checks take.
// (What the checks refuse ends the match: those bodies are the refusal
// game's and the receiver's unit tests'.)
struct Roar {
    Loudest loudest;
    int bodies = 0;
    bool crept = false, spacedOut = false;
    std::vector<std::string> kinds;   // of each body sent, in order
    // A circling body was sent (the last kind): read by the test's thread.
    std::atomic<bool> circled{false};
    // What the client was sent: the creeping body's and the flight's knocks.
    int creepingKnocks = 0, farKnocks = 0;
    int spacedSounds = 0, meetingKnocks = 0;   // sent in the spaced and in the circling bodies
    uint32_t genuineMs = 0, creepMs = 0;   // the creeping body: the thrower's frames, and all of it
    double nearestFar = 1e9, furthestFar = 0.0;   // m, from a far knock's boule to the nearest other boule

    std::vector<unsigned char> operator()(const std::vector<unsigned char>& message) {
        Body genuine;
        if (!genuine.Read(message))
            return {};
        Body shown = genuine;
        ++bodies;
        const Body::Block* thrown = Thrown(genuine);
        const bool boule = thrown && thrown->Boule() && thrown->state == 1 && genuine.count > 0;
        bool another = false;   // a second boule in play at the throw's end
        for (const Body::Block& b : genuine.blocks)
            another = another || (&b != thrown && b.Boule() && b.state == 1 && b.InPlay(genuine.count - 1));
        if (boule && !spacedOut) {
            // The thrower's own frames spaced out toward the longest stream.
            spacedOut = true;
            shown.stride = std::min(64u, std::max(1u, loudest.frames * loudest.stride / genuine.count));
            shown.LoudestSounds(loudest);
            spacedSounds = int(shown.sounds.size());
            kinds.push_back("spaced");
        } else if (!boule || (another && !crept)) {
            const bool creep = boule;
            shown.sounds.clear();
            if (creep) {
                // The thrower's own frames, then its boule creeping on from
                // where it came to rest, as many frames as the message holds.
                crept = true;
                const size_t mover = size_t(thrown - genuine.blocks.data());
                const uint32_t spacing = genuine.Spacing();
                // It creeps straight away from the nearest other boule, so
                // that it touches nothing as it goes.
                const Body::Frame rest = thrown->frames.back();
                float away[2] = {1.0f, 0.0f};
                double nearestRest = 1e9;
                for (const Body::Block& b : genuine.blocks) {
                    if (&b == thrown || !b.Boule() || b.frames.empty())
                        continue;
                    const double d = Apart(b.frames.back(), rest);
                    const float dx = rest.place[0] - b.frames.back().place[0], dz = rest.place[2] - b.frames.back().place[2];
                    const float len = std::sqrt(dx * dx + dz * dz);
                    if (d < nearestRest && len > 0.0f) {
                        nearestRest = d;
                        away[0] = dx / len;
                        away[1] = dz / len;
                    }
                }
                const uint32_t room = uint32_t((30000 - 14 * 128 - 64 * genuine.blocks.size()) / (13 * genuine.blocks.size()));
                shown.count = std::min({room, 30000u / spacing, 999u});
                for (size_t i = 0; i < shown.blocks.size(); ++i) {
                    Body::Block& b = shown.blocks[i];
                    const Body::Frame last = b.frames.back();
                    for (uint32_t f = genuine.count; f < shown.count; ++f) {
                        b.frames.push_back(last);
                        if (i == mover) {
                            b.frames.back().place[0] += away[0] * 0.0001f * float(f + 1 - genuine.count);
                            b.frames.back().place[2] += away[1] * 0.0001f * float(f + 1 - genuine.count);
                        }
                    }
                    for (int k = 0; k < 3; ++k)
                        b.place[k] = b.frames.back().place[k];
                }
                genuineMs = genuine.count * spacing;
                creepMs = shown.count * spacing;
                // Full knocks of the thrown boule in flight, no other boule
                // within a metre around them.
                for (size_t f = 1; f < thrown->frames.size() && shown.sounds.size() < 15; ++f) {
                    if (!thrown->Moves(f) || thrown->frames[f].place[1] < 0.1f)
                        continue;
                    double nearest = 1e9;
                    for (const Body::Block& b : genuine.blocks)
                        for (size_t k = f > 16 ? f - 16 : 0; &b != thrown && b.Boule() && k < b.frames.size() && k <= f + 16; ++k)
                            if (b.InPlay(k))
                                nearest = std::min(nearest, Apart(b.frames[k], thrown->frames[k]));
                    if (nearest < 1.0)
                        continue;
                    nearestFar = std::min(nearestFar, nearest);
                    furthestFar = std::max(furthestFar, nearest < 1e9 ? nearest : 0.0);
                    shown.sounds.push_back({uint32_t(f) * spacing, 1, thrown->index, loudest.knockGain, loudest.knockPitch});
                    f += 3;
                }
                farKnocks = int(shown.sounds.size());
                // Then full knocks of the creeping boule, every 85 ms, from
                // where the door's look around a knock's moment (250 ms)
                // no longer reaches the thrower's frames, whose real knock
                // is a cause.
                for (uint32_t t = genuineMs + 400; t < creepMs && shown.sounds.size() < 128; t += 85)
                    shown.sounds.push_back({t, 1, thrown->index, loudest.knockGain, loudest.knockPitch});
                creepingKnocks = int(shown.sounds.size()) - farKnocks;
            } else {
                shown.Stretch(loudest, [](const Body::Block& b, uint32_t) {
                    return Body::Frame{uint8_t(b.visible != 0 ? 1 : 0), {b.place[0], b.place[1], b.place[2]}};
                });
            }
            kinds.push_back(creep ? "creeping" : "still");
        } else {
            const Body::Block* pig = nullptr;
            for (const Body::Block& b : genuine.blocks)
                pig = !b.Boule() ? &b : pig;
            const float cx = pig ? pig->place[0] : 0.0f, cz = pig ? pig->place[2] : 0.0f;
            const float step = loudest.circleSpeed / loudest.circleRadius * loudest.stride * 0.016f;   // rad a frame
            // Every other boule in play goes round the other way: the two
            // meet head on twice a turn, a full knock's cause in the frames.
            std::vector<float> turn(256, 1.0f);
            float way = 1.0f;
            for (const Body::Block& b : genuine.blocks)
                if (b.Boule() && b.state == 1) {
                    turn[b.index] = way;
                    way = -way;
                }
            shown.Stretch(loudest, [&](const Body::Block& b, uint32_t f) {
                if (!b.Boule() || b.state != 1)
                    return Body::Frame{uint8_t(b.visible != 0 ? 1 : 0), {b.place[0], b.place[1], b.place[2]}};
                const float a = turn[b.index] * step * float(f) + float(b.index);
                return Body::Frame{1, {cx + loudest.circleRadius * std::cos(a), b.place[1],
                                       cz + loudest.circleRadius * std::sin(a)}};
            });
            kinds.push_back("circling");
            circled = true;
            // Each ball ends where its last frame leaves it.
            for (Body::Block& b : shown.blocks)
                for (int k = 0; k < 3 && !b.frames.empty(); ++k)
                    b.place[k] = b.frames.back().place[k];
            shown.MeetingKnocks(loudest);
            meetingKnocks += int(shown.sounds.size());
            // Every circling boule heard rolling at the shipped roll's top
            // level from its first step to the stream's end.
            for (const Body::Block& b : shown.blocks)
                if (b.Boule() && b.state == 1) {
                    shown.rolls.push_back({shown.Spacing(), 0, b.index, 0.6f, 1.2f});
                    shown.rolls.push_back({shown.Spacing() * (shown.count - 1), 2, b.index, 0.0f, 0.0f});
                }
        }
        return shown.Write();
    }
};

// The first body of the host, stretched to one frame more than the longest
// replay takes (243 frames 128 ms apart: 31.1 s), each ball held at its
// last frame; its sounds left out.
inline std::vector<unsigned char> OneFrameOverTheCap(const std::vector<unsigned char>& message) {
    Body body;
    if (!body.Read(message))
        return {};
    body.count = 243;
    body.stride = 8;
    for (Body::Block& block : body.blocks) {
        Body::Frame last{1, {block.place[0], block.place[1], block.place[2]}};   // shown, at its final place
        if (!block.frames.empty())
            last = block.frames.back();
        block.frames.resize(body.count, last);
    }
    body.sounds.clear();
    return body.Write();
}

// The first body of the host that carries sounds, its loudest one raised
// over the top gain of every kind the game plays.
inline std::vector<unsigned char> AGainOverTheTop(const std::vector<unsigned char>& message) {
    Body body;
    if (!body.Read(message) || body.sounds.empty())
        return {};
    auto loudest = std::max_element(body.sounds.begin(), body.sounds.end(),
                                    [](const Body::Sound& x, const Body::Sound& y) { return x.gain < y.gain; });
    loudest->gain = 4.0f;
    return body.Write();
}

// The first body of the host with frames, its thrown ball lifted 10 m in
// the frame before its last one (and left there).
inline std::vector<unsigned char> ARiseOf10MLate(const std::vector<unsigned char>& message) {
    Body body;
    if (!body.Read(message) || body.count < 4)
        return {};
    Body::Block& thrown = body.blocks[size_t(Thrown(body) - body.blocks.data())];
    for (size_t f = body.count - 2; f < body.count; ++f)
        thrown.frames[f].place[1] += 10.0f;
    thrown.place[1] = thrown.frames.back().place[1];
    return body.Write();
}

// The first body of the host with frames, its thrown ball's final place
// 3 m off its last frame.
inline std::vector<unsigned char> AFinalPlaceOffTheLastFrame(const std::vector<unsigned char>& message) {
    Body body;
    if (!body.Read(message) || body.count < 2)
        return {};
    body.blocks[size_t(Thrown(body) - body.blocks.data())].place[0] += 3.0f;
    return body.Write();
}

// The first body of the host with a boule waiting in a side's hand, that
// boule claimed thrown where it stands.
inline std::vector<unsigned char> AWaitingBallClaimedThrown(const std::vector<unsigned char>& message) {
    Body body;
    if (!body.Read(message))
        return {};
    for (Body::Block& b : body.blocks)
        if (b.Boule() && b.state == 0) {
            b.state = 1;
            return body.Write();
        }
    return {};
}

// The first body of the host with frames, sent as its first and last frame
// 15 s apart.
inline std::vector<unsigned char> FramesFifteenSecondsApart(const std::vector<unsigned char>& message) {
    Body body;
    if (!body.Read(message) || body.count < 2)
        return {};
    body.count = 2;
    body.stride = 15000 / 16;
    for (Body::Block& b : body.blocks)
        b.frames = {b.frames.front(), b.frames.back()};
    body.sounds.clear();
    return body.Write();
}

}  // namespace lanrelay
