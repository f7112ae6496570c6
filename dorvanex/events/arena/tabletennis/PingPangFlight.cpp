/*
 * Solves the ball's launch velocities and steps its flight frame by frame. The free solver
 * functions turn a contact point, an aim and a fall or apex height into a velocity, aim and time.
 * The launch methods store that velocity, the launch point and the target, and set the state;
 * cross and receive read the launch point and target left by the preceding serve or hit. step
 * applies gravity and the barrier, net and body contacts, then hands floor or rebound frames to
 * floorStep or reboundStep. Those two share m_bounces with enterState and end the rally by
 * clearing m_active.
 */
#include "dorvanex/events/arena/tabletennis/PingPangFlight.h"

#include "dorvanex/events/arena/tabletennis/PingPangConstants.h"
#include "zq/zq.h"

#include <algorithm>
#include <cmath>

using namespace pingpang;

namespace {

// Gravity in double precision, so the solvers compute in double and narrow only the velocity they
// return.
constexpr double G = GRAVITY;
// Upward speed given to a ball past the barrier, whatever its vertical speed was.
constexpr float BARRIER_BOUNCE_VY = 12.0f;
// Full-strength floor bounce speed; floorStep and net rebounds scale it by the bounces left over
// m_limit, and NET_TABLE_BOUNCE and BODY_FLOOR_BOUNCE are scaled the same way.
constexpr float FLOOR_BOUNCE = 35.0f;
constexpr float NET_TABLE_BOUNCE = 15.0f;
constexpr float BODY_FLOOR_BOUNCE = 17.5f;
// Each rolling frame divides the horizontal speed by this until both components are at most 1.
constexpr float ROLL_DIVISOR = 1.05f;
constexpr float FLOOR_EFFECT_HEIGHT = 5.0f;
// The ball is lifted over the table top while its trail shows.
constexpr float TRAIL_FLOOR = 81.0f;

// The flights' square root: x times the fast inverse square root (one Newton step), in
// single precision, as the rallies were tuned with.
double flightSqrt(const double x) {
    return zqFastSqrt(static_cast<float>(x));
}

// Zero counts as positive, so a target level with the start in x (q.x == p.x) is treated as lying
// towards +x.
double signOf(const double v) {
    return v < 0.0 ? -1.0 : 1.0;
}

// Where the straight line from p to q crosses x = aimX (q's z when the line runs along z).
double aimZ(const ZqVector3& p, const ZqVector3& q, const double aimX) {
    // Example: p = (0, _, 0), q = (100, _, 50), aimX = 40 gives 0 + 40 * 50 / 100 = 20.
    const double dx = static_cast<double>(q.x) - p.x;
    if (dx == 0.0) {
        return q.z;
    }
    return p.z + (aimX - p.x) * (static_cast<double>(q.z) - p.z) / dx;
}

// Horizontal speeds that cover |aim - p| in time t, in the signs of d = q - p.
PingPangLaunch level(const ZqVector3& p, const ZqVector3& q, const double aimX, const double aimY,
                     const double vy, const double t) {
    const double az = aimZ(p, q, aimX);
    // The sign follows the target direction q - p, while the size follows the distance to the aim.
    // Example: p.x = -100, aimX = 50, t = 0.5 gives 150 / 0.5 = 300 in the sign of q.x - p.x. vy
    // is taken as given, so the caller must choose t to match its vertical path.
    const double vx = signOf(static_cast<double>(q.x) - p.x) * std::fabs(aimX - p.x) / t;
    const double vz = signOf(static_cast<double>(q.z) - p.z) * std::fabs(az - p.z) / t;
    PingPangLaunch out;
    out.velocity =
        ZqVector3(static_cast<float>(vx), static_cast<float>(vy), static_cast<float>(vz));
    out.aim = ZqVector3(static_cast<float>(aimX), static_cast<float>(aimY), static_cast<float>(az));
    out.time = t;
    return out;
}

} // namespace

namespace pingpang {

double fallTime(const double h) {
    // t = sqrt(2h / G) is the time to fall h from rest; a zero or negative h falls back to
    // MIN_FALL_HEIGHT instead of reaching the square root.
    return flightSqrt(2.0 * std::max(h, static_cast<double>(MIN_FALL_HEIGHT)) / G);
}

PingPangLaunch tossLaunch() {
    PingPangLaunch out;
    // sqrt(2 G TOSS_HEIGHT) is the upward speed that gravity brings to rest exactly TOSS_HEIGHT
    // above the start; aim and time stay zero.
    out.velocity = ZqVector3(0.0f, static_cast<float>(flightSqrt(TOSS_HEIGHT * 2.0 * G)), 0.0f);
    return out;
}

PingPangLaunch serveLaunch(const ZqVector3& p, const ZqVector3& q) {
    // The first bounce is on the server's own half: the aim's sign is against the direction.
    const double aimX = -signOf(static_cast<double>(q.x) - p.x) * SERVE_AIM_X;
    // The serve leaves level (vy 0), so its time is the fall from the contact height to the table
    // top; fabs turns a contact below the table into a positive height.
    const double t = fallTime(std::fabs(static_cast<double>(p.y) - TABLE_HEIGHT));
    return level(p, q, aimX, TABLE_HEIGHT, 0.0, t);
}

PingPangLaunch crossingLaunch(const ZqVector3& position, const ZqVector3& launch,
                              const ZqVector3& target) {
    const double aimX = signOf(static_cast<double>(target.x) - launch.x) * CROSSING_AIM_X;
    // The aim's z lies on the line from the stored launch point to the target rather than from the
    // bounce point, so the crossing keeps to the serve's line.
    const double az = aimZ(launch, target, aimX);
    // t is the fall time from the apex, so vy = G t rises for t and needs another t to return to
    // the start height; the horizontal speeds spread the distance over the full 2t.
    const double t = flightSqrt(2.0 * CROSSING_APEX / G);
    PingPangLaunch out;
    out.velocity =
        ZqVector3(static_cast<float>((aimX - position.x) / (2.0 * t)), static_cast<float>(G * t),
                  static_cast<float>((az - position.z) / (2.0 * t)));
    out.aim = ZqVector3(static_cast<float>(aimX), TABLE_HEIGHT, static_cast<float>(az));
    out.time = 2.0 * t;
    return out;
}

PingPangLaunch returnLaunch(const ZqVector3& p, const ZqVector3& q, const int32_t type) {
    const double dir = signOf(static_cast<double>(q.x) - p.x);
    const bool net = type == SHOT_NET;
    const double aimX = net ? 0.0 : dir * RETURN_AIM_X;
    const double aimY = net ? NET_SHOT_HEIGHT : TABLE_HEIGHT;
    const double y = p.y;
    // A lob from below LOB_HEIGHT rises to it in t1 (vy = G t1) and then falls from there to the
    // aim height; a lob from at or above LOB_HEIGHT takes the level launch like the other types.
    if (type == SHOT_LOB && y < LOB_HEIGHT) {
        const double t1 = flightSqrt(2.0 * (LOB_HEIGHT - y) / G);
        return level(p, q, aimX, aimY, G * t1, t1 + fallTime(LOB_HEIGHT - aimY));
    }
    return level(p, q, aimX, aimY, 0.0, fallTime(std::fabs(y - aimY)));
}

PingPangLaunch receiverLaunch(const ZqVector3& position, const ZqVector3& target) {
    const double dx = static_cast<double>(target.x) - position.x;
    const double dz = static_cast<double>(target.z) - position.z;
    // h is the rise from the bounce to RECEIVER_RISE above the target. vy = G t peaks after
    // exactly t, the same time in which dx and dz are covered, so the apex is over the target's x
    // and z.
    const double h = static_cast<double>(target.y) - position.y + RECEIVER_RISE;
    const double t = fallTime(h);
    PingPangLaunch out;
    out.velocity = ZqVector3(static_cast<float>(dx / t), static_cast<float>(G * t),
                             static_cast<float>(dz / t));
    out.aim = target;
    out.time = t;
    return out;
}

} // namespace pingpang

// Example: a limit of 0 or 7 becomes 4.
CPingPangFlight::CPingPangFlight(const int32_t limit, const float radius)
    : m_radius(radius), m_limit(limit >= 1 && limit <= 4 ? limit : 4) {}

// Runs as the state machine's entry action, also when the current state is set again, so every hit
// and every body rebound restarts the count that floorStep and reboundStep use.
void CPingPangFlight::enterState(const State state) {
    if (state == State::RETURNED || state == State::BODY_REBOUND) {
        m_bounces = 0;
    }
}

bool CPingPangFlight::isOverTable() const {
    return m_position.x >= -TABLE_HALF_LENGTH && m_position.x <= TABLE_HALF_LENGTH &&
           m_position.z >= -TABLE_HALF_WIDTH && m_position.z <= TABLE_HALF_WIDTH;
}

bool CPingPangFlight::isInNetBand() const {
    return m_position.y >= TABLE_HEIGHT && m_position.y < NET_TOP;
}

bool CPingPangFlight::isBeyondBarrier() const {
    return std::fabs(m_position.x) >= BARRIER_X;
}

float CPingPangFlight::shadowHeight() const {
    if (!isOverTable()) {
        return 5.0f;
    }
    return m_position.y < TABLE_HEIGHT ? -100.0f : 84.0f;
}

void CPingPangFlight::toss() {
    // Only the velocity changes; the launch point and target of the last serve or hit stay as they
    // were.
    m_velocity = tossLaunch().velocity;
    setState(State::TOSSED);
}

void CPingPangFlight::serve(const ZqVector3& target) {
    const PingPangLaunch l = serveLaunch(m_position, target);
    m_velocity = l.velocity;
    // Kept for cross, which aims along the line from this point to the target after the first
    // bounce.
    m_launch = m_position;
    m_target = target;
    setState(State::SERVED);
}

void CPingPangFlight::cross() {
    // Reads m_launch and m_target, so it must follow serve.
    m_velocity = crossingLaunch(m_position, m_launch, m_target).velocity;
    setState(State::CROSSING);
}

void CPingPangFlight::hit(const ZqVector3& target, const int32_t type) {
    const PingPangLaunch l = returnLaunch(m_position, target, type);
    m_velocity = l.velocity;
    m_launch = m_position;
    m_target = target;
    setState(State::RETURNED);
}

void CPingPangFlight::receive() {
    // Read before setState: a ball coming from a hit becomes INCOMING, one from a serve's crossing
    // SERVE_INCOMING.
    const bool returned = getState() == State::RETURNED;
    m_velocity = receiverLaunch(m_position, m_target).velocity;
    setState(returned ? State::INCOMING : State::SERVE_INCOMING);
}

bool CPingPangFlight::tableBounce(CPingPangFlightHost& host) {
    const int32_t phase = host.getRallyPhase();
    // Only the legs that aim at the table bounce here, and not once the host's rally phase is a
    // net or out shot.
    if ((getState() != State::SERVED && getState() != State::CROSSING &&
         getState() != State::RETURNED) ||
        phase == SHOT_NET || phase == SHOT_OUT) {
        return false;
    }
    if (m_position.y > tableLevel() || !isOverTable()) {
        return false;
    }
    // Lifting the ball 0.1 above the table keeps the relaunched ball, now CROSSING, from passing
    // this test again on the next frame.
    m_position.y = tableLevel() + 0.1f;
    // A serve's first bounce on the server's half starts the crossing; a crossing's or a return's
    // bounce starts the receiver's launch.
    if (getState() == State::SERVED) {
        cross();
    } else {
        receive();
    }
    host.onTableBounce(ZqVector3(m_position.x, 82.0f, m_position.z));
    return true;
}

bool CPingPangFlight::crossesNet(const float s) const {
    // Three steps ahead, gravity applied once: inside the net band on the other side.
    const ZqVector3 v(m_velocity.x, m_velocity.y - GRAVITY * s, m_velocity.z);
    const ZqVector3 probe = m_position + v * (3.0f * s);
    // Crossing means the probe is at x = 0 or on the other side of it. Example: x = -5, vx = 200,
    // s = 0.01 gives a probe x of -5 + 6 = 1.
    const bool crosses = probe.x == 0.0f || (probe.x < 0.0f) != (m_position.x < 0.0f);
    return probe.y >= TABLE_HEIGHT && probe.y <= NET_TOP && crosses;
}

void CPingPangFlight::step(const float dt, CPingPangFlightHost& host) {
    if (!m_active) {
        return;
    }
    // Milliseconds become scaled seconds: dt 16 at scale 1 gives s = 0.016. The scale starts at 0,
    // so the ball stands still until it is set.
    const float s = dt / 1000.0f * m_timeScale;
    // At most one of the barrier, net and body contacts is handled per frame, in this order.
    if (isBeyondBarrier()) {
        // The ball is moved back by one whole velocity, not scaled by s, then sent back at a sixth
        // of its horizontal speed with a fixed upward speed.
        m_position.x -= m_velocity.x;
        m_velocity.x = -m_velocity.x / 6.0f;
        m_velocity.z = m_velocity.z / 6.0f;
        m_velocity.y = BARRIER_BOUNCE_VY;
    } else if (host.getRallyPhase() == SHOT_NET && getState() != State::NET_REBOUND &&
               crossesNet(s)) {
        setState(State::NET_REBOUND);
        // Puts the ball one step back from the net line on the side it came from, before
        // reboundStep reverses it.
        m_position.x = -m_velocity.x * s;
    } else if (getState() != State::BODY_REBOUND &&
               (getState() == State::SERVE_INCOMING || getState() == State::INCOMING) &&
               host.touchesAthlete(m_position.x <= 0.0f ? 0 : 1, m_position)) {
        setState(State::BODY_REBOUND);
        m_velocity.x = -m_velocity.x / 6.0f;
        m_velocity.z = m_velocity.z / 4.0f;
    }
    m_velocity.y -= GRAVITY * s;
    ZqVector3 next = m_position + m_velocity * s;
    // While the trail shows, a ball that would sink below the table top inside the table's
    // footprint is held at TRAIL_FLOOR.
    if (m_trailVisible && next.y < TABLE_HEIGHT && std::fabs(next.x) <= TABLE_HALF_LENGTH &&
        std::fabs(next.z) <= TABLE_HALF_WIDTH) {
        next.y = TRAIL_FLOOR;
    }
    // Rebound states run their own bounce rules every frame; the other states reach floorStep only
    // on floor contact, and a ball that floorStep stops keeps its old position.
    if (getState() == State::NET_REBOUND || getState() == State::BODY_REBOUND) {
        reboundStep(next, host);
    } else if (next.y - m_radius < 2.0f && !floorStep(next, host)) {
        return;
    }
    m_position = next;
}

void CPingPangFlight::reboundStep(ZqVector3& next, CPingPangFlightHost& host) {
    m_trailVisible = false;
    const bool net = getState() == State::NET_REBOUND;
    const auto limit = static_cast<float>(m_limit);
    const auto left = static_cast<float>(m_limit - m_bounces);
    // The first rebound frame only marks the rebound as started. A net rebound also reverses and
    // slows x, cuts z and zeroes the vertical speed so that the ball drops from the net.
    if (m_bounces == 0) {
        if (net) {
            m_velocity.x = -m_velocity.x / 6.0f;
            m_velocity.z = m_velocity.z / 4.0f;
            m_velocity.y = 0.0f;
        }
        m_bounces = 1;
        return;
    }
    // This is checked every frame before any height test, so the frame after the last counted
    // bounce ends the rally at once, placing the ball on the table after a net rebound and on the
    // floor after a body rebound.
    if (m_bounces >= m_limit) {
        m_bounces = 0;
        m_active = false;
        next.y = net ? tableLevel() : floorLevel();
        setState(State::RALLY_OVER);
        return;
    }
    if (next.y > tableLevel()) {
        return;
    }
    const bool overTable =
        std::fabs(next.x) <= TABLE_HALF_LENGTH && std::fabs(next.z) <= TABLE_HALF_WIDTH;
    if (net && overTable) {
        // Table bounces weaken with each bounce. Example: limit 4, bounces 1 gives 3 * 15 / 4 =
        // 11.25.
        m_velocity.y = left * NET_TABLE_BOUNCE / limit;
        next.y = tableLevel() + 0.1f;
        host.onTableBounce(ZqVector3(next.x, 82.0f, next.z));
        ++m_bounces;
    } else if (next.y - m_radius < 2.0f) {
        // Example: a body rebound at limit 4 with bounces 2 gives (2 + 2) * 17.5 / 4 = 17.5.
        m_velocity.y = (left + 2.0f) * (net ? FLOOR_BOUNCE : BODY_FLOOR_BOUNCE) / limit;
        host.onFloorBounce(ZqVector3(next.x, FLOOR_EFFECT_HEIGHT, next.z));
        ++m_bounces;
    }
}

bool CPingPangFlight::floorStep(ZqVector3& next, CPingPangFlightHost& host) {
    // Only an unhit toss's first floor contact randomizes its drift; the bounce count rises right
    // after, so this runs once.
    if (m_bounces == 0 && getState() == State::TOSSED) {
        // A toss nobody hit is pushed aside, then bounces out like any dead ball.
        for (float* const v : {&m_velocity.x, &m_velocity.z}) {
            // x and z each draw separately: the size is r % 8 (0..7), negative when r < 5000.
            // Example: r = 4321 gives 4321 % 8 = 1, so -1.
            const uint32_t r = host.random() % 10000;
            *v = static_cast<float>(r % 8) * (r < 5000 ? -1.0f : 1.0f);
        }
        next.y = floorLevel();
    }
    // Past the bounce limit the ball rolls at floor level, its horizontal speed divided by 1.05
    // each frame. From 2 it needs 15 frames to reach 1, and the next frame stops it.
    if (m_bounces >= m_limit) {
        if (std::fabs(m_velocity.x) <= 1.0f && std::fabs(m_velocity.z) <= 1.0f) {
            m_bounces = 0;
            setState(State::RALLY_OVER);
            m_active = false;
            return false;
        }
        next.y = floorLevel();
        m_velocity.x /= ROLL_DIVISOR;
        m_velocity.z /= ROLL_DIVISOR;
        return true;
    }
    // Floor bounces shrink linearly with the count: at limit 4 they give 35, 26.25, 17.5 and 8.75,
    // and then the ball rolls. The old vertical speed is replaced, not reflected.
    m_velocity.y =
        static_cast<float>(m_limit - m_bounces) * FLOOR_BOUNCE / static_cast<float>(m_limit);
    ++m_bounces;
    host.onFloorBounce(ZqVector3(next.x, FLOOR_EFFECT_HEIGHT, next.z));
    return true;
}
