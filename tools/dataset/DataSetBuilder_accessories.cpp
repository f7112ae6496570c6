// Accessories: the props athletes hold or wear, each modelled about its grip at the origin in
// the hand's frame (+z forward), rigid, in vertex colours: foils, boxing gloves, barbells with
// their plate stacks, guns, table-tennis bats and the ball, javelins and clay targets.
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"
#include "tools/dataset/DataSetBuilder_parts.h"
#include "tools/dataset/DataSetFigure.h"

namespace zqds::part {

namespace {

using namespace figure;

constexpr uint32_t OPAQUE = 0xFF000000u;
constexpr Uv NO_UV{};
constexpr Skin ROOT{};

enum KIND : uint32_t {
    FOIL,
    GLOVE_LEFT,
    GLOVE_RIGHT,
    BARBELL,
    GUN,
    BAT,
    BALL,
    JAVELIN,
    TARGET,
};

struct AccessoryRow {
    uint32_t row;
    KIND kind;
    uint32_t colour; // RGB of the part that tells models apart
};
constexpr AccessoryRow ACCESSORIES[] = {
    {283, BALL, 0xFFFFFF},        {286, BAT, 0xD02020},
    {287, BAT, 0xD02020},         {288, BAT, 0xD02020},
    {289, BAT, 0xD02020},         {1204, JAVELIN, 0xD03030},
    {1205, JAVELIN, 0xE0C020},    {1206, JAVELIN, 0xF08020},
    {1207, JAVELIN, 0x3050D0},    {1208, JAVELIN, 0xE0E0E0},
    {1501, FOIL, 0xC0C0C8},       {1503, FOIL, 0xC0C0C8},
    {1505, FOIL, 0xC0C0C8},       {1507, FOIL, 0xC0C0C8},
    {1511, GLOVE_LEFT, 0xC81818}, {1512, GLOVE_RIGHT, 0xC81818},
    {1513, GLOVE_LEFT, 0xC81818}, {1514, GLOVE_RIGHT, 0xC81818},
    {1515, GLOVE_LEFT, 0x1838C8}, {1516, GLOVE_RIGHT, 0x1838C8},
    {1517, GLOVE_LEFT, 0x1838C8}, {1518, GLOVE_RIGHT, 0x1838C8},
    {1519, BARBELL, 0},           {1520, BARBELL, 0},
    {1521, BARBELL, 0},           {1522, BARBELL, 0},
    {1524, BARBELL, 0},           {1525, TARGET, 0x1E5AFF},
    {1526, TARGET, 0xFF2020},     {1527, TARGET, 0xFFE000},
    {1529, GUN, 0x303034},        {1530, GUN, 0x303034},
    {1531, GUN, 0x303034},        {1532, GUN, 0x303034},
    {1533, GUN, 0x303034},        {1534, GUN, 0x303034},
    {1535, GUN, 0x303034},
};
// Plate stacks 1 to 11 stand for 150, 160 ... 250 kg: discs grow with the weight and take its
// colour.
constexpr uint32_t NR_PLATE_STACKS = 11;
constexpr uint32_t PLATE_COLOURS[NR_PLATE_STACKS] = {0x2060E0, 0x20A040, 0xE0C020, 0xE02020,
                                                     0xF0F0F0, 0x2060E0, 0x20A040, 0xE0C020,
                                                     0xE02020, 0x202020, 0xC0C0C0};

const AccessoryRow* find(const uint32_t row) {
    for (const AccessoryRow& a : ACCESSORIES) {
        if (a.row == row) {
            return &a;
        }
    }
    return nullptr;
}

zq_model_writer::Model rigidModel() {
    zq_model_writer::Model m;
    zq_model_writer::Bone root;
    root.name = "root";
    m.bones = {root};
    m.materials = {material("prop", false)};
    return m;
}

void addFoil(zq_model_writer::Model& m, const uint32_t colour) {
    Mesh mesh{false, false};
    mesh.rod({0, 0, 8}, {0, 0, 100}, 0.35f, 0.15f, ROOT, NO_UV, OPAQUE | colour, 6);
    mesh.ellipsoid({0, 0, 8}, {5.5f, 5.5f, 1.5f}, ROOT, NO_UV, OPAQUE | 0xD8D8E0);
    mesh.rod({0, 0, -10}, {0, 0, 8}, 1.2f, 1.2f, ROOT, NO_UV, OPAQUE | 0x202020, 6);
    m.submodels = {mesh.take(0, 0)};
    // The tip is corner 0 of the box, where the blade's trail starts.
    m.bones[0].boxMin[2] = 100.0f;
    m.bones[0].boxMax[2] = -10.0f;
}

// The barbell the lifting platform holds at rest (its origin on the platform) sits on its
// largest plates; the held ones turn about their bar, gripped by the right hand, which holds
// it that far right of its middle (the hands grip it either side of the lifter's middle).
constexpr float LARGEST_PLATE = 16.0f + 1.6f * static_cast<float>(NR_PLATE_STACKS - 1);
constexpr float GRIP_FROM_MIDDLE = 20.0f;

void addBarbell(zq_model_writer::Model& m, const float y, const float x) {
    Mesh bar{false, false};
    bar.rod({x - 110, y, 0}, {x + 110, y, 0}, 1.4f, 1.4f, ROOT, NO_UV, OPAQUE | 0xB0B0B8, 8);
    m.submodels.push_back(bar.take(0, 0));
    for (uint32_t k = 0; k < NR_PLATE_STACKS; ++k) {
        Mesh plates{false, false};
        const float radius = 16.0f + 1.6f * static_cast<float>(k);
        const float width = 4.0f + 1.2f * static_cast<float>(k);
        for (const float side : {-1.0f, 1.0f}) {
            const float x0 = x + side * 70.0f, x1 = x + side * (70.0f + width);
            plates.rod({x0, y, 0}, {x1, y, 0}, radius, radius, ROOT, NO_UV,
                       OPAQUE | PLATE_COLOURS[k], 16);
        }
        m.submodels.push_back(plates.take(0, 0));
    }
}

std::vector<uint8_t> makeProp(const AccessoryRow& a) {
    zq_model_writer::Model m = rigidModel();
    Mesh mesh{false, false};
    const uint32_t c = OPAQUE | a.colour;
    switch (a.kind) {
    case FOIL:
        addFoil(m, a.colour);
        return zq_model_writer::write(m);
    case BARBELL:
        if (a.row == manifest_row::art::RESTING_BARBELL) {
            addBarbell(m, LARGEST_PLATE, 0.0f);
        } else {
            addBarbell(m, 0.0f, GRIP_FROM_MIDDLE);
        }
        return zq_model_writer::write(m);
    case GLOVE_LEFT:
    case GLOVE_RIGHT:
        mesh.ellipsoid({0, -4, 2}, {6.5f, 7.5f, 7.0f}, ROOT, NO_UV, c);
        mesh.rod({0, 2, 0}, {0, 10, 0}, 4.5f, 4.0f, ROOT, NO_UV, OPAQUE | 0xF0F0F0, 10);
        break;
    case GUN:
        // Along the forearm, out of the fist (-y): the barrel 85 on, the stock back towards
        // the shoulder, so that an arm held out shoulders it and aims it.
        mesh.rod({0, 8, 2}, {0, -85, 2}, 1.2f, 1.2f, ROOT, NO_UV, c, 8);
        mesh.box({-1.5f, 0, -4}, {1.5f, 24, 2}, ROOT, NO_UV, OPAQUE | 0x5A3A20);
        break;
    case BAT:
        mesh.rod({0, -6, 0}, {0, 4, 0}, 1.3f, 1.5f, ROOT, NO_UV, OPAQUE | 0xC8A060, 8);
        mesh.ellipsoid({0, 12, 0}, {7.5f, 8.0f, 0.6f}, ROOT, NO_UV, c);
        break;
    case BALL:
        mesh.ellipsoid({0, 0, 0}, {2.0f, 2.0f, 2.0f}, ROOT, NO_UV, c);
        break;
    case JAVELIN:
        // 215 cm along +x, grip wrap 80 cm from the tail, a metal tip. Thicker than life, so
        // that the flight's wide shots show a spear rather than a hairline.
        mesh.rod({-107.5f, 0, 0}, {97.5f, 0, 0}, 2.6f, 3.2f, ROOT, NO_UV, c, 8);
        mesh.rod({97.5f, 0, 0}, {107.5f, 0, 0}, 3.2f, 0.1f, ROOT, NO_UV, OPAQUE | 0xD0D0D8, 8);
        mesh.rod({-27.5f, 0, 0}, {-12.5f, 0, 0}, 3.6f, 3.6f, ROOT, NO_UV, OPAQUE | 0x302010, 8);
        break;
    case TARGET:
        // A disc larger than life, closed and thick enough to read edge on and from below:
        // the targets fly far down the range and are seen nearly level.
        mesh.ellipsoid({0, 0, 0}, {34.0f, 7.0f, 34.0f}, ROOT, NO_UV, c);
        break;
    }
    m.submodels = {mesh.take(0, 0)};
    return zq_model_writer::write(m);
}

} // namespace

bool isAccessoryRow(const uint32_t row) {
    return find(row) != nullptr;
}

std::vector<uint8_t> makeAccessory(const uint32_t row) {
    return makeProp(*find(row));
}

} // namespace zqds::part
