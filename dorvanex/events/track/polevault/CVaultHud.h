// CVaultHud: the pole vault's heads-up display: the event panel (CEventHud), the rank board
// (single mode), twelve result scores and the 53 elements of its display list (name plates,
// banners, prompts, the button-sequence panel with its time bar and marks, the result panel
// with its rank rows, the end banners), with the cell callbacks that draw the marks' glyphs,
// the result rows and the ranks. The director plays the elements by their names
// (VaultConstants.h); the vaulters show their prompts, marks and time bar through it.
//
// An element that could not be made is null: it counts as ended and every operation on it
// does nothing, so the event never waits on art. Owned by the director. Main thread only.
#pragma once

#include "dorvanex/events/track/polevault/VaultConstants.h"

#include <cstdint>
#include <memory>

class CDldElement;
class CDldElementList;
class CEventHud;
class CRankBoard;
class CResultScore;
class CVaultDirector;
struct CDldCellInfo;

class CVaultHud {
public:
    enum class Prompt : uint32_t { SPEED = 0, PLANT = 1 };
    // Where a mark of the sequence stands (the mark's layer).
    enum class Mark : int32_t { SHOWN = 2, RIGHT = 1, WRONG = 4, TIME_OUT = 3 };

    explicit CVaultHud(const CVaultDirector& director);
    ~CVaultHud();
    CVaultHud(const CVaultHud&) = delete;
    CVaultHud& operator=(const CVaultHud&) = delete;

    // The rank board's element list (single mode), the panel, the display list; false when
    // one cannot be made.
    bool load();
    // The panel's layers with the players, the elements with their callbacks, the scores and
    // the board. Without its layouts the panel draws nothing; the event runs all the same.
    void start();
    void update(float dt);
    void draw();
    void release();
    CEventHud* getPanel() const { return m_panel.get(); }
    CRankBoard* getRankBoard() const { return m_rankBoard.get(); }

    // Elements by number (vault::Element); nothing for one that was not made.
    void play(uint32_t element, uint32_t endMode);
    void hide(uint32_t element);
    // True for an element not made or without a layer.
    bool isEnded(uint32_t element) const;
    void setLayer(uint32_t element, uint32_t layer);
    void place(uint32_t element, float x, float y);
    // Element made (not null); made and drawing.
    bool isMade(uint32_t element) const;
    bool isShown(uint32_t element) const;
    // Test hook: this element is never made.
    void dropElementForTest(uint32_t element) { m_droppedElement = element; }

    // The name plates over the vaulters' heads (the introduction).
    void placeNamePlates();

    // What the vaulters show: side 0 player 1, 1 player 2.
    void showPrompt(uint32_t side, Prompt prompt, bool on);
    // The marks of a sequence (MAX_BUTTONS values, the first `needed` shown) and the full bar.
    void showMarks(uint32_t side, const int32_t* pattern, int32_t needed);
    void setMark(uint32_t side, int32_t i, Mark mark);
    // Every shown mark answered and played out.
    bool areMarksDone(uint32_t side) const;
    void setPanelTime(uint32_t side, float fractionLeft);
    void hidePanel(uint32_t side);

    // The result panel: each vault's places start in entry order.
    void resetRanks();
    // Scores from the director's standings, the record mark, the places advanced.
    void showResult();
    void startRankRows();
    void hideScores();

    static void markCallback(const CDldCellInfo& info, void* user);
    static void resultCallback(const CDldCellInfo& info, void* user);
    static void rankCallback(const CDldCellInfo& info, void* user);

private:
    // What a per-mark or per-row callback is handed.
    struct Context {
        CVaultHud* hud = nullptr;
        uint32_t index = 0;
    };
    void makeElements();
    void add(uint32_t element, uint32_t layout, uint32_t value, bool cell, uint32_t priority);
    CDldElement* element(uint32_t i) const;
    void advanceRankOrder();

    const CVaultDirector& m_director;
    CDldElementList* m_list = nullptr;
    CDldElement* m_elements[vault::NR_ELEMENTS] = {};
    std::unique_ptr<CEventHud> m_panel;
    std::unique_ptr<CRankBoard> m_rankBoard;
    std::unique_ptr<CResultScore> m_scores[3][vault::NR_ROWS];
    Context m_markContext[2 * vault::MAX_BUTTONS];
    Context m_rankContext[vault::NR_ROWS];
    int32_t m_pattern[2][vault::MAX_BUTTONS] = {};
    int32_t m_needed[2] = {};
    float m_barLength[2] = {};
    float m_barPos[2] = {};
    int32_t m_rankOrder[vault::NR_ROWS] = {0, 1, 2, 3};
    int32_t m_rankRow = 4;
    uint32_t m_droppedElement = vault::NR_ELEMENTS;
};
