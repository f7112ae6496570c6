#include "dorvanex/app/CGameStatics.h"

#include "dorvanex/core/opdata/COperationLog.h"
#include "dorvanex/core/opdata/SecurityTable.h"
#include "dorvanex/core/sound/CSoundManager.h"
#include "dorvanex/event/COfflineNotice.h"
#include "dorvanex/operator/AllFactorySettingRows.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/play/CLimitTimer.h"
#include "dorvanex/play/CTaskBackGround.h"
#include "dorvanex/play/RankingStore.h"
#include "dorvanex/scene/CRenderObj.h"
#include "dorvanex/scene/CRenderQueue.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

StaticTrace g_trace = nullptr;

void trace(const char* const name, const bool made) {
    if (g_trace != nullptr) {
        g_trace(name, made);
    }
}

// One static object: made with its name recorded, destroyed with its name recorded first.
template <class T> class Slot {
public:
    template <class... Args>
    explicit Slot(const char* const name, Args&&... args)
        : m_name(name), m_object(std::forward<Args>(args)...) {
        trace(m_name, true);
    }
    ~Slot() { trace(m_name, false); }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    T& get() { return m_object; }

private:
    const char* const m_name;
    T m_object;
};

// Plain data made before the entry with no exit work (the security table, the page rows):
// only its place in the order is recorded.
class DataMark {
public:
    DataMark(const char* const name, const void* const data) {
        trace(data != nullptr ? name : "", true);
    }
};

// The place in the order of an object made elsewhere with nothing to do at start or exit (the
// resource manager's empty model entry): its name is recorded as a slot's.
struct PlaceMark {};

} // namespace

struct CGameStatics::Objects {
    Slot<COperationLog> operationLog{"operation log", COperationLog::makeTodayPaths(), true};
    Slot<CBackGroundDisplay> backGround{"background display"};
    DataMark security{"ranking security table", RANKING_SECURITY_TABLE};
    DataMark soundRequests{"sound request slots", &CSoundManager::getSlot(0)};
    Slot<CLimitTimer> limitTimer{"time-limit counter"};
    Slot<CGameWork> gameWork{"play state"};
    Slot<COfflineNotice> offlineNotice{"offline notice", &isRankingServerOnline};
    Slot<PlaceMark> emptyModel{"empty model entry"};
    Slot<CRenderObjPool> renderObjPool{"render-object pool"};
    Slot<CRenderSpritePool> renderSpritePool{"render-sprite pool"};
    Slot<CRenderQueue> renderQueue{"render queue"};
    DataMark factoryRows{"all-factory-settings rows", ALL_FACTORY_SETTING_ROWS};
    // The all-factory-settings page itself is no static object: it is a task of the operator
    // menu, made and owned by the menu with its other pages and dropped with it, so a static
    // copy would be a second page that nothing opens.
};

CGameStatics* CGameStatics::m_pCurrent = nullptr;

void setStaticTrace(const StaticTrace trace) {
    g_trace = trace;
}

CGameStatics::CGameStatics() : m_objects(std::make_unique<Objects>()) {
    m_pCurrent = this;
}

CGameStatics::~CGameStatics() {
    m_pCurrent = nullptr;
    m_objects.reset();
}

CGameStatics* CGameStatics::get() {
    return m_pCurrent;
}

COperationLog& CGameStatics::operationLog() {
    return m_objects->operationLog.get();
}

CLimitTimer& CGameStatics::limitTimer() {
    return m_objects->limitTimer.get();
}

CBackGroundDisplay& CGameStatics::backGround() {
    return m_objects->backGround.get();
}

CGameWork& CGameStatics::gameWork() {
    return m_objects->gameWork.get();
}

COfflineNotice& CGameStatics::offlineNotice() {
    return m_objects->offlineNotice.get();
}

namespace {

// The living set for the accessors that hand out a reference: a call outside the set's life is
// a fault of the caller, stopped here rather than run on a dead object.
CGameStatics& livingSet(const char* const what) {
    CGameStatics* const statics = CGameStatics::get();
    if (statics == nullptr) {
        std::fprintf(stderr, "The %s is used outside the game's static objects\n", what);
        std::abort();
    }
    return *statics;
}

} // namespace

CGameWork& CGameWork::getInstance() {
    return livingSet("play state").gameWork();
}

CBackGroundDisplay& getBackGround() {
    return livingSet("background display").backGround();
}

COfflineNotice* getOfflineNotice() {
    CGameStatics* const statics = CGameStatics::get();
    return statics != nullptr ? &statics->offlineNotice() : nullptr;
}

COfflineNotice* getNetworkIndicator() {
    return getOfflineNotice();
}

CLimitTimer* getLimitTimer() {
    CGameStatics* const statics = CGameStatics::get();
    return statics != nullptr ? &statics->limitTimer() : nullptr;
}

COperationLog* getOperationLog() {
    CGameStatics* const statics = CGameStatics::get();
    return statics != nullptr ? &statics->operationLog() : nullptr;
}
