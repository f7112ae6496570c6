/*
 * Wires the play state and the sequence manager into the cabinet credit and the resource manager
 * through plain function pointers. This lets those lower layers ask about game state without
 * including it. disconnectGameLinks clears the pointers, so the credit falls back to its defaults.
 */
#include "dorvanex/core/app/GameLinks.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/flow/CSequenceManager.h"
#include "dorvanex/core/flow/ChapterId.h"
#include "dorvanex/core/flow/OperatorErrors.h"
#include "dorvanex/core/play/CGameWork.h"
#include "dorvanex/scene/CResourceManager.h"

namespace {

int32_t offlineWord() {
    return CGameWork::getInstance().getOfflineWord();
}

bool inOperatorMenu() {
    return CSequenceManager::getInstance()->getCurrentSequence() ==
           chapterNumber(ChapterId::OPERATOR_MENU);
}

} // namespace

void connectGameLinks() {
    CCredit::setGameQueries({&offlineWord, &inOperatorMenu});
    CResourceManager::setErrorPost(&postOperatorError);
}

void disconnectGameLinks() {
    CCredit::setGameQueries({});
    CResourceManager::setErrorPost(nullptr);
}
