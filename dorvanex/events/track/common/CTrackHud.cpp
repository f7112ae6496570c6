// The sprint races' shared heads-up state.
#include "dorvanex/events/track/common/CTrackHud.h"

#include "dorvanex/event/CEventHud.h"

CTrackHud::CTrackHud() = default;

CTrackHud::~CTrackHud() = default;
