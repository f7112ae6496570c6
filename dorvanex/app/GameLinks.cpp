/*
 * Supplies the callbacks the low modules use. The credit's two queries read the play state's
 * offline word and compare the current chapter with the operator menu. The resource manager's
 * error post goes to postOperatorError, and a factory reset's coin settings are copied into the
 * credit.
 */
#include "dorvanex/app/GameLinks.h"

#include "dorvanex/core/cabinet/CCredit.h"
#include "dorvanex/core/opdata/CGameSettings.h"
#include "dorvanex/flow/CSequenceManager.h"
#include "dorvanex/flow/ChapterId.h"
#include "dorvanex/flow/OperatorErrors.h"
#include "dorvanex/play/CGameWork.h"
#include "dorvanex/scene/CResourceManager.h"

namespace {

int32_t offlineWord() {
    return CGameWork::getInstance().getOfflineWord();
}

bool inOperatorMenu() {
    return CSequenceManager::getInstance()->getCurrentSequence() ==
           chapterNumber(ChapterId::OPERATOR_MENU);
}

// A factory reset's coin settings go to the credit at once.
void applyCoinSettings(const CGameSettings& settings) {
    // Each setting is narrowed to 8 bits by the cast, so a value above 255 keeps only its low
    // byte.
    const auto byte = [&settings](const GameSetting s) {
        return static_cast<uint8_t>(settings.getValue(s));
    };
    CCredit::setCoinSettings(byte(GameSetting::COIN_RATE), byte(GameSetting::START_CREDITS),
                             byte(GameSetting::CONTINUE_CREDITS), byte(GameSetting::COIN_FOURTH),
                             byte(GameSetting::COIN_FIFTH), byte(GameSetting::FREE_PLAY));
}

} // namespace

void connectGameLinks() {
    CCredit::setGameQueries({&offlineWord, &inOperatorMenu});
    CResourceManager::setErrorPost(&postOperatorError);
    CGameSettings::setFactoryResetHook(&applyCoinSettings);
}

void disconnectGameLinks() {
    CCredit::setGameQueries({});
    CResourceManager::setErrorPost(nullptr);
    CGameSettings::setFactoryResetHook(nullptr);
}
