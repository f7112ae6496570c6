// CHudBase: the one life of every event's heads-up. The event makes its heads-up in its
// constructor and hands it to the event base (CGameDirector::makeHud), which calls load() with
// the director's creation, waits for isLoaded(), calls start() when the event starts, update()
// and draw() each frame, and release() at the end. In between the director only states
// intentions (show the banner, the attempt, the result, the ticket's move); the heads-up owns
// every layout element and cell callback it shows and decides how they play. Main thread only.
#pragma once

class CHudBase {
public:
    CHudBase() = default;
    virtual ~CHudBase() = default;
    CHudBase(const CHudBase&) = delete;
    CHudBase& operator=(const CHudBase&) = delete;

    // Requests the layouts and scores it shows; false when they cannot be.
    virtual bool load() = 0;
    // What load() requested is in (true at once for a heads-up that waits for nothing).
    virtual bool isLoaded() const { return true; }
    // Builds its layers from what was loaded and starts what shows first; false when they
    // cannot be built (the event then runs without them).
    virtual bool start() = 0;
    // dt in milliseconds.
    virtual void update(float dt) = 0;
    virtual void draw() = 0;
    // Stops and frees what it made; safe before start() and twice.
    virtual void release() = 0;
    // The ticket the director took leaves the event panel; ended once it has. A heads-up
    // without a panel has no move and has ended at once.
    virtual void startTicketMove() {}
    virtual bool isTicketMoveEnded() const { return true; }
};
