// The table tennis ball's flight: the launch solvers against a double-precision reference
// written here (velocities within 1e-5 relative, the flight stepped at 16 ms reaching the aim
// within one step's travel, every case finite, fall heights of 0 included), and the bounce
// sequences: dead balls by difficulty, the barrier, a toss nobody hits, the net and the body
// rebounds.
#include "dorvanex/events/arena/tabletennis/PingPangFlight.h"
#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "dorvanex/events/arena/tabletennis/PingPangRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Flight = CPingPangFlight;

constexpr float RADIUS = 2.4f;

struct Host : CPingPangFlightHost {
    int32_t phase = 0;
    // The athlete of side 0 as one box: x -340..-310, y 0..180, z -40..40.
    bool body = false;
    std::deque<uint32_t> randoms;
    std::vector<float> floorBounces;
    const Flight* flight = nullptr;
    int32_t tableBounces = 0;

    int32_t getRallyPhase() const override { return phase; }
    bool touchesAthlete(const uint32_t side, const ZqVector3& p) const override {
        return body && side == 0 && p.x >= -340.0f && p.x <= -310.0f && p.y >= 0.0f &&
               p.y <= 180.0f && p.z >= -40.0f && p.z <= 40.0f;
    }
    uint32_t random() override {
        if (randoms.empty()) {
            return 0;
        }
        const uint32_t r = randoms.front();
        randoms.pop_front();
        return r;
    }
    void onFloorBounce(const ZqVector3&) override {
        floorBounces.push_back(flight->getVelocity().y);
    }
    void onTableBounce(const ZqVector3&) override { ++tableBounces; }
};

// The reference: doubles and the rules' square root, written from the rules of flight.
struct Reference {
    double vx, vy, vz, aimX, aimZ, t;
};

double sgn(const double v) {
    return v < 0.0 ? -1.0 : 1.0;
}

// The square root of the rules of flight: x times the inverse square root's bit estimate
// (magic 0x5F3759DF) refined by one Newton step, in single precision.
double partSqrt(const double x) {
    const auto a = static_cast<float>(x);
    uint32_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    bits = 0x5F3759DFu - (bits >> 1);
    float y = 0.0f;
    std::memcpy(&y, &bits, sizeof y);
    y = y * (1.5f - 0.5f * a * y * y);
    return a * y;
}

double fall(const double h) {
    return partSqrt(2.0 * (h < 1.0 ? 1.0 : h) / 9.8);
}

Reference levelRef(const ZqVector3& p, const ZqVector3& q, const double aimX, const double vy,
                   const double t) {
    const double dx = double(q.x) - p.x, dz = double(q.z) - p.z;
    const double aimZ = p.z + (aimX - p.x) * dz / dx;
    return {sgn(dx) * std::fabs(aimX - p.x) / t,
            vy,
            sgn(dz) * std::fabs(aimZ - p.z) / t,
            aimX,
            aimZ,
            t};
}

Reference serveRef(const ZqVector3& p, const ZqVector3& q) {
    return levelRef(p, q, -sgn(double(q.x) - p.x) * 102.5, 0.0, fall(std::fabs(p.y - 80.0)));
}

Reference returnRef(const ZqVector3& p, const ZqVector3& q, const int32_t type) {
    const double aimX = type == 6 ? 0.0 : sgn(double(q.x) - p.x) * 92.25;
    const double aimY = type == 6 ? 90.0 : 80.0;
    if (type == 5 && p.y < 140.0) {
        const double t1 = partSqrt(2.0 * (140.0 - p.y) / 9.8);
        return levelRef(p, q, aimX, 9.8 * t1, t1 + fall(140.0 - aimY));
    }
    return levelRef(p, q, aimX, 0.0, fall(std::fabs(p.y - aimY)));
}

Reference receiverRef(const ZqVector3& p, const ZqVector3& q) {
    const double t = fall(double(q.y) - p.y + 12.0);
    return {(double(q.x) - p.x) / t, 9.8 * t, (double(q.z) - p.z) / t, q.x, q.z, t};
}

Reference crossingRef(const ZqVector3& p, const ZqVector3& launch, const ZqVector3& target) {
    const double aimX = sgn(double(target.x) - launch.x) * 61.5;
    const double aimZ = launch.z + (aimX - launch.x) * (double(target.z) - launch.z) /
                                       (double(target.x) - launch.x);
    const double t = partSqrt(70.0 / 9.8);
    return {(aimX - p.x) / (2.0 * t), 9.8 * t, (aimZ - p.z) / (2.0 * t), aimX, aimZ, 2.0 * t};
}

void expectNear(const double got, const double want, const std::string& what) {
    EXPECT_TRUE(std::isfinite(got)) << what;
    EXPECT_LE(std::fabs(got - want), 1e-5 * std::max(1.0, std::fabs(want))) << what;
}

// Steps the launched flight at 16 ms until the reference's flight time has passed; the ball
// is then within one step's travel of the aim in x and z.
void expectReachesAim(Flight& f, const Reference& r, const std::string& what) {
    Host host;
    host.flight = &f;
    const double s = 0.016 * f.getTimeScale();
    double elapsed = 0.0;
    for (int i = 0; i < 10000 && elapsed < r.t; ++i) {
        f.step(16.0f, host);
        elapsed += s;
    }
    EXPECT_LE(std::fabs(f.getPosition().x - r.aimX), std::fabs(r.vx) * s + 1e-3) << what;
    EXPECT_LE(std::fabs(f.getPosition().z - r.aimZ), std::fabs(r.vz) * s + 1e-3) << what;
}

Flight launched(const ZqVector3& p, const float timeScale) {
    Flight f(2, RADIUS);
    f.setPosition(p);
    f.setTimeScale(timeScale);
    f.setActive(true);
    return f;
}

std::string describe(const ZqVector3& p, const float extra) {
    std::ostringstream out;
    out << "from (" << p.x << ", " << p.y << ", " << p.z << ") " << extra;
    return out.str();
}

} // namespace

TEST(PingPangFlight, TossAndServesMeetTheirAims) {
    // sqrt(120 x 19.6) by the rules of flight: 48.4347 (the exact root is 48.4974).
    EXPECT_NEAR(pingpang::tossLaunch().velocity.y, 48.4347, 1e-4);
    expectNear(pingpang::tossLaunch().velocity.y, partSqrt(120.0 * 19.6), "toss");
    for (const uint32_t server : {0u, 1u}) {
        for (int32_t lane = 0; lane < 3; ++lane) {
            for (const float y : {80.0f, 81.0f, 102.5f, 125.0f, 147.5f, 170.0f}) {
                ZqVector3 p = pingpang::lanePoint(server, lane);
                p.x += server == 0 ? 30.0f : -30.0f;
                p.y = y;
                const ZqVector3 q = pingpang::targetPoint(server, (lane + 1) % 4, 0);
                const Reference r = serveRef(p, q);
                const std::string what = describe(p, static_cast<float>(server));
                const PingPangLaunch l = pingpang::serveLaunch(p, q);
                expectNear(l.velocity.x, r.vx, what + " vx");
                expectNear(l.velocity.y, 0.0, what + " vy");
                expectNear(l.velocity.z, r.vz, what + " vz");
                Flight f = launched(p, 5.1f);
                f.serve(q);
                EXPECT_EQ(f.getState(), Flight::State::SERVED);
                expectReachesAim(f, r, what);

                // The first bounce sends it across to 61.5 on the receiver's half.
                const ZqVector3 bounce(static_cast<float>(r.aimX), 86.5f,
                                       static_cast<float>(r.aimZ));
                const Reference c = crossingRef(bounce, p, q);
                const PingPangLaunch cl = pingpang::crossingLaunch(bounce, p, q);
                expectNear(cl.velocity.x, c.vx, what + " crossing vx");
                expectNear(cl.velocity.y, c.vy, what + " crossing vy");
                expectNear(cl.velocity.z, c.vz, what + " crossing vz");
            }
        }
    }
}

TEST(PingPangFlight, ReturnsAndReceiverLaunchesMeetTheirAims) {
    for (const int32_t type : {0, 1, 2, 3, 5, 6, 8}) {
        for (const float y : {81.0f, 90.0f, 110.0f, 140.0f, 180.0f}) {
            for (const float scale : {4.1f, 6.6f, 9.6f}) {
                const ZqVector3 p(-290.0f, y, 20.0f);
                // A shot into the net has no placement: it aims at target 0, as in play.
                const int32_t index =
                    type == pingpang::SHOT_NET ? 0 : pingpang::targetIndex(type, 1, 1);
                const ZqVector3 q = pingpang::targetPoint(0, index, type);
                const Reference r = returnRef(p, q, type);
                const std::string what = describe(p, static_cast<float>(type));
                const PingPangLaunch l = pingpang::returnLaunch(p, q, type);
                expectNear(l.velocity.x, r.vx, what + " vx");
                expectNear(l.velocity.y, r.vy, what + " vy");
                expectNear(l.velocity.z, r.vz, what + " vz");
                Flight f = launched(p, scale);
                f.hit(q, type);
                EXPECT_EQ(f.getState(), Flight::State::RETURNED);
                expectReachesAim(f, r, what);
            }
        }
    }
    // Receiver launches from bounces on the receiver's half, including targets far enough
    // below the ball that the rise height is 0 or less.
    for (const float y : {86.5f, 120.0f, 136.0f, 150.0f}) {
        const ZqVector3 p(150.0f, y, -30.0f);
        const ZqVector3 q(205.0f, 124.0f, -82.5f);
        const Reference r = receiverRef(p, q);
        const std::string what = describe(p, 0.0f);
        const PingPangLaunch l = pingpang::receiverLaunch(p, q);
        expectNear(l.velocity.x, r.vx, what + " vx");
        expectNear(l.velocity.y, r.vy, what + " vy");
        expectNear(l.velocity.z, r.vz, what + " vz");
        Flight f = launched(p, 5.0f);
        f.hit(q, 0);
        f.setPosition(p);
        f.receive();
        EXPECT_EQ(f.getState(), Flight::State::INCOMING);
        expectReachesAim(f, r, what);
    }
}

TEST(PingPangFlight, ZeroFallHeightsStayFinite) {
    // A serve taken at exactly 80, a level return at its aim height, a net shot at 90, and a
    // receiver launch with nothing to rise: every one used to divide by a flight time of 0.
    const ZqVector3 q(205.0f, 124.0f, 27.5f);
    const PingPangLaunch launches[] = {
        pingpang::serveLaunch(ZqVector3(-300.0f, 80.0f, 0.0f), q),
        pingpang::returnLaunch(ZqVector3(-300.0f, 80.0f, 0.0f), q, 0),
        pingpang::returnLaunch(ZqVector3(-300.0f, 90.0f, 0.0f), q, 6),
        pingpang::receiverLaunch(ZqVector3(150.0f, 136.0f, 0.0f), q),
        pingpang::receiverLaunch(ZqVector3(150.0f, 200.0f, 0.0f), q),
    };
    for (const PingPangLaunch& l : launches) {
        EXPECT_TRUE(std::isfinite(l.velocity.x) && std::isfinite(l.velocity.y) &&
                    std::isfinite(l.velocity.z));
        EXPECT_GT(l.time, 0.0);
    }
}

TEST(PingPangFlight, DeadBallsBounceByDifficultyThenRollAndStop) {
    struct Row {
        int line;
        int32_t limit;
        std::vector<float> bounces;
    };
    const Row rows[] = {
        {__LINE__, 1, {35.0f}},
        {__LINE__, 4, {35.0f, 26.25f, 17.5f, 8.75f}},
        {__LINE__, 0, {35.0f, 26.25f, 17.5f, 8.75f}}, // outside 1..4 counts as 4
    };
    for (const Row& row : rows) {
        Flight f(row.limit, RADIUS);
        Host host;
        host.flight = &f;
        f.setPosition(ZqVector3(-250.0f, 30.0f, 150.0f));
        f.setVelocity(ZqVector3(-5.0f, -10.0f, 0.0f));
        f.setTimeScale(5.0f);
        f.setActive(true);
        f.setState(Flight::State::RETURNED);
        int frames = 0;
        for (; frames < 5000 && f.isActive(); ++frames) {
            f.step(16.0f, host);
        }
        ASSERT_EQ(host.floorBounces.size(), row.bounces.size()) << "line " << row.line;
        for (size_t i = 0; i < row.bounces.size(); ++i) {
            EXPECT_FLOAT_EQ(host.floorBounces[i], row.bounces[i]) << "line " << row.line;
        }
        EXPECT_EQ(f.getState(), Flight::State::RALLY_OVER) << "line " << row.line;
        EXPECT_FLOAT_EQ(f.getPosition().y, f.floorLevel()) << "line " << row.line;
        EXPECT_LE(std::fabs(f.getVelocity().x), 1.0f) << "line " << row.line;
    }
}

TEST(PingPangFlight, BarrierTossNetAndBodyRebounds) {
    Host host;
    {
        // Past the barrier the ball comes back slowly with vy 12.
        Flight f = launched(ZqVector3(690.0f, 150.0f, 10.0f), 1.0f);
        host.flight = &f;
        f.setVelocity(ZqVector3(60.0f, -5.0f, 12.0f));
        f.setState(Flight::State::RETURNED);
        f.step(16.0f, host);
        EXPECT_FLOAT_EQ(f.getVelocity().x, -10.0f);
        EXPECT_FLOAT_EQ(f.getVelocity().z, 2.0f);
        EXPECT_FLOAT_EQ(f.getVelocity().y, 12.0f - 9.8f * 0.016f);
        EXPECT_NEAR(f.getPosition().x, 630.0f - 10.0f * 0.016f, 1e-3f);
    }
    {
        // A toss nobody hits falls, is pushed aside by two random values and ends the point.
        Flight f = launched(ZqVector3(-320.0f, 100.0f, 0.0f), 5.0f);
        host = Host();
        host.flight = &f;
        host.randoms = {2347, 7006};
        f.toss();
        bool pushed = false;
        for (int i = 0; i < 5000 && f.isActive(); ++i) {
            f.step(16.0f, host);
            if (!pushed && !host.floorBounces.empty()) {
                pushed = true;
                EXPECT_FLOAT_EQ(f.getVelocity().x, -3.0f);
                EXPECT_FLOAT_EQ(f.getVelocity().z, 6.0f);
            }
        }
        EXPECT_TRUE(pushed);
        EXPECT_EQ(f.getState(), Flight::State::RALLY_OVER);
        EXPECT_NE(f.getPosition().x, -320.0f);
    }
    {
        // A shot into the net: state 8 just before the net, then it drops back.
        Flight f = launched(ZqVector3(-3.0f, 92.0f, 5.0f), 1.0f);
        host = Host();
        host.flight = &f;
        host.phase = pingpang::SHOT_NET;
        f.setVelocity(ZqVector3(100.0f, 0.0f, 8.0f));
        f.setState(Flight::State::RETURNED);
        f.step(16.0f, host);
        EXPECT_EQ(f.getState(), Flight::State::NET_REBOUND);
        EXPECT_LE(f.getPosition().x, 0.0f);
        EXPECT_FLOAT_EQ(f.getVelocity().x, -100.0f / 6.0f);
        EXPECT_FLOAT_EQ(f.getVelocity().z, 2.0f);
        EXPECT_EQ(f.getBounces(), 1);
        for (int i = 0; i < 5000 && f.isActive(); ++i) {
            f.step(16.0f, host);
        }
        EXPECT_EQ(f.getState(), Flight::State::RALLY_OVER);
    }
    {
        // An incoming ball inside the receiver's body rebounds off it.
        Flight f = launched(ZqVector3(-320.0f, 100.0f, 0.0f), 1.0f);
        host = Host();
        host.flight = &f;
        host.body = true;
        f.setVelocity(ZqVector3(-60.0f, 0.0f, 20.0f));
        f.setState(Flight::State::INCOMING);
        f.step(16.0f, host);
        EXPECT_EQ(f.getState(), Flight::State::BODY_REBOUND);
        EXPECT_FLOAT_EQ(f.getVelocity().x, 10.0f);
        EXPECT_FLOAT_EQ(f.getVelocity().z, 5.0f);
        // Outside the box nothing happens.
        Flight g = launched(ZqVector3(-200.0f, 100.0f, 0.0f), 1.0f);
        g.setVelocity(ZqVector3(-60.0f, 0.0f, 20.0f));
        g.setState(Flight::State::INCOMING);
        g.step(16.0f, host);
        EXPECT_EQ(g.getState(), Flight::State::INCOMING);
    }
}
