// The game-wide services the root task makes at init and deletes at quit, in one table: made
// from the first row to the last, deleted from the last row to the first, so that a service
// outlives everything made after it. The getters of the services themselves stay where they
// are (their layers must not reach up here); this table only owns the order.
#pragma once

#include <cstddef>
#include <span>

class ZqTask;

struct RootService {
    const char* name;
    // Makes the service (the root is the parent of the tasks a service adds).
    void (*make)(ZqTask* root);
    // Deletes it; the rows below it are already gone.
    void (*free)();
};

// The rows, in the order they are made.
std::span<const RootService> rootServices();
// Makes every service, first row first.
void makeRootServices(ZqTask* root);
// Deletes every service, last row first.
void freeRootServices();
