// CSceneTestStandIn: the operator menu's page for every entry whose page has not landed: it
// shows the entry's name and that it stands in, and green leaves it.
// Stand-in: one page for the menu's entries but CLOCK; replaced by #62 and #63.
#pragma once

#include "dorvanex/operator/CTMScene.h"

#include <memory>
#include <string>

class CTestDisp;

class CSceneTestStandIn : public CTMScene {
public:
    CSceneTestStandIn();
    ~CSceneTestStandIn() override;

    // The entry the page stands in for (its name and menu number), before it is opened.
    void setEntry(const char* name, int32_t entry);

    uint32_t init() override;
    void quit() override;
    uint32_t main1(float timeTick) override;
    void draw(float timeTick) override;

private:
    std::string m_name;
    std::string m_until;
    std::unique_ptr<CTestDisp> m_pDisplay;
};
