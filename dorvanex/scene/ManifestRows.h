// The manifest rows and archives that code addresses by number, named once. The numbers are
// positions in the manifest's tables (CResourceManifest_rows.cpp) and move with them: the
// manifest test checks the game's names against the files they stand for, the data-set tests
// the art's against the makers that draw them. Code that needs a new row by number adds it here
// rather than writing the number; the dorvanex_manifest_rows test fails on a row numbered
// anywhere else.
#pragma once

#include <cstdint>

namespace manifest_row {

// The common layouts, each followed by its textures (archive COMMON_LAYOUTS).
constexpr uint32_t RESULT_LAYOUT = 42;     // the result scores
constexpr uint32_t RESULT_GLYPHS = 43;     // its digit strip
constexpr uint32_t RESULT_SHEETS = 44;     // its unit sheets
constexpr uint32_t BACKGROUND_LAYOUT = 45; // the background's side panels
constexpr uint32_t COUNTDOWN_LAYOUT = 48;  // the time-limit display
constexpr uint32_t COUNTDOWN_DIGITS = 49;  // its digit sheet
constexpr uint32_t HUD_LAYOUT = 50;        // the event panel
constexpr uint32_t HUD_PARTS_0 = 51;
constexpr uint32_t HUD_PARTS_1 = 52;
constexpr uint32_t HUD_PLATES = 53;
constexpr uint32_t MARKER_LAYOUT = 54; // the players' 1P and 2P markers over the athletes
constexpr uint32_t PROMPT_LAYOUT = 56; // the button guides, prompts and marks the events place
constexpr uint32_t BANNER_LAYOUT = 73; // the banners: introductions, rounds, attempts, verdicts
constexpr uint32_t BOARD_LAYOUT = 58;  // the record board
constexpr uint32_t BOARD_ART = 59;
constexpr uint32_t OFFLINE_LAYOUT = 60; // the offline banner
constexpr uint32_t OFFLINE_ART = 61;
constexpr uint32_t LOADING_LAYOUT = 62; // the loading banner, the background's event banner

constexpr uint32_t FONT = 147;    // the game's font file (archive of the fonts)
constexpr uint32_t STADIUM = 167; // the athletics stadium model the track events share

// The common textures (archive COMMON_TEXTURES).
constexpr uint32_t DIGIT_TEXTURE = 163; // the time digits of the event panels
constexpr uint32_t FLARE_TEXTURE = 165;
constexpr uint32_t SOUND_LIST = 1319; // the sound-effect list (archive COMMON_SOUNDS)

} // namespace manifest_row

// The venues' models, lights and textures that the data-set builder draws row by row, by venue
// (each model's textures follow it in its archive).
namespace manifest_row::art {

constexpr uint32_t MARKER_ART = 55;       // its texture
constexpr uint32_t FIRST_BANNER_ART = 63; // the loading banner's textures, one an event
constexpr uint32_t COLOUR_TRACK_TEXTURE = 285;
constexpr uint32_t ITALY_HAIR = 950; // the hair model of the Italian athlete
constexpr uint32_t RESTING_BARBELL = 1524;

namespace stadium {
constexpr uint32_t TEX_GRASS = 168;
constexpr uint32_t TEX_TRACK = 169;
constexpr uint32_t TEX_STAND = 170;
constexpr uint32_t TEX_SKY = 171;
constexpr uint32_t TEX_LINE = 172;
constexpr uint32_t TEX_PAINTED_LINE = 173; // the stadium's painted lines, drawn blended
constexpr uint32_t TEX_WALL = 174;
constexpr uint32_t TEX_LANE_NUMBERS = 177;
constexpr uint32_t CROWD = 193; // its two flip textures follow
constexpr uint32_t BIG_SCREEN = 343;
constexpr uint32_t TEX_SCREEN_FACE = 344;
constexpr uint32_t TEX_SCREEN_FRAME = 345;
constexpr uint32_t FLAGS = 346; // its four frames follow
constexpr uint32_t BLOCKS = 1210;
constexpr uint32_t TEX_BLOCKS = 1211;
} // namespace stadium

namespace long_jump {
constexpr uint32_t TEX_SAND = 186;
constexpr uint32_t LANDING_MARK = 189;
constexpr uint32_t TEX_LANDING_MARK = 190;
constexpr uint32_t FOOTPRINT = 191;
constexpr uint32_t TEX_FOOTPRINT = 192;
} // namespace long_jump

namespace vault_hall {
constexpr uint32_t PANEL_LAYOUT = 79; // the button-sequence panel
constexpr uint32_t PANEL_ART = 80;
constexpr uint32_t HALL = 197;
} // namespace vault_hall

namespace fencing_hall {
constexpr uint32_t LIGHT_P1 = 217;
constexpr uint32_t LIGHT_P2 = 218;
constexpr uint32_t HALL = 219;
constexpr uint32_t CROWD = 220;
constexpr uint32_t TEX_RED = 221;
constexpr uint32_t TEX_PISTE = 222;
constexpr uint32_t TEX_LINE = 223;
constexpr uint32_t TEX_GREEN = 225;
constexpr uint32_t TEX_WALL = 229;
constexpr uint32_t TEX_FLOOR = 230;
constexpr uint32_t TEX_METAL = 233;
constexpr uint32_t TEX_PEOPLE_1 = 234;
constexpr uint32_t TEX_PEOPLE_2 = 235;
constexpr uint32_t TEX_STANDS = 236;
} // namespace fencing_hall

namespace boxing_hall {
constexpr uint32_t HALL = 241;
constexpr uint32_t TEX_MAT = 243;      // ringside mat
constexpr uint32_t TEX_WHITE = 244;    // ropes and the neutral corners' pads
constexpr uint32_t TEX_PEOPLE_2 = 245; // the crowd, arms up
constexpr uint32_t TEX_PEOPLE_1 = 246; // the crowd, arms down
constexpr uint32_t TEX_METAL = 247;    // posts
constexpr uint32_t TEX_FLOOR = 251;
constexpr uint32_t TEX_WALL = 252;
constexpr uint32_t TEX_STANDS = 256;
constexpr uint32_t TEX_APRON = 259; // the platform's skirt and the blue corner's pad
constexpr uint32_t TEX_CANVAS = 260;
constexpr uint32_t CROWD = 261;
constexpr uint32_t TEX_LEATHER = 262;   // the red corner's pad
constexpr uint32_t TEX_GLOVES_1 = 1509; // player 1's red
constexpr uint32_t TEX_GLOVES_2 = 1510; // player 2's blue
} // namespace boxing_hall

namespace clay_range {
constexpr uint32_t TEX_CROWD[2] = {269, 270};
constexpr uint32_t RANGE_MODEL = 271;
constexpr uint32_t TEX_GRASS = 272;
constexpr uint32_t CROWD_MODEL = 274;
constexpr uint32_t TEX_STAND = 275;
constexpr uint32_t SKY_MODEL = 279;
constexpr uint32_t TEX_SKY = 280;
constexpr uint32_t TEX_WOOD = 281;
} // namespace clay_range

namespace pingpang_hall {
constexpr uint32_t TEX_BALL = 284;
constexpr uint32_t CROWD = 292;
constexpr uint32_t STADIUM = 293;
constexpr uint32_t TEX_PEOPLE_2 = 296; // the crowd, arms up
constexpr uint32_t TEX_PEOPLE_1 = 297; // the crowd, arms down
constexpr uint32_t TEX_NET = 302;      // the net and the legs
constexpr uint32_t TEX_FLOOR = 303;
constexpr uint32_t TEX_TABLE = 304;
constexpr uint32_t TEX_WALL = 306; // the barriers and walls
constexpr uint32_t TEX_STANDS = 310;
} // namespace pingpang_hall

namespace lifting_hall {
constexpr uint32_t TEX_METAL = 317;
constexpr uint32_t TEX_WOOD = 320;   // the platform
constexpr uint32_t TEX_RUBBER = 321; // its side strips and plinth
constexpr uint32_t HALL = 322;
constexpr uint32_t TEX_FLOOR = 323;
constexpr uint32_t TEX_WALL = 324;
constexpr uint32_t TEX_CARPET = 328;
constexpr uint32_t TEX_STANDS = 330;
constexpr uint32_t TEX_LAMP = 332;
constexpr uint32_t LIGHTS[3] = {335, 334, 333}; // left to right behind the platform
} // namespace lifting_hall

namespace hurdle {
constexpr uint32_t HURDLE_TEXTURE = 1203;
} // namespace hurdle

} // namespace manifest_row::art

// The front-end screens: each screen's layout and the archive whose rows are its resource list,
// the warning screen's two pictures; the screens after an event and the attract loop's boards.
namespace screen_row {
constexpr uint32_t TITLE_LAYOUT = 81;
constexpr uint32_t MODE_LAYOUT = 90;
constexpr uint32_t CHARACTER_LAYOUT = 103;
constexpr uint32_t EVENT_LAYOUT = 117;
constexpr uint32_t NAME_LAYOUT = 148;
constexpr uint32_t MAKER_TEXTURE = 164;
constexpr uint32_t WARNING_TEXTURE = 166;
} // namespace screen_row

namespace screen_archive {
constexpr uint32_t TITLE = 5;
constexpr uint32_t SELECT_MODE = 6;
constexpr uint32_t SELECT_CHARACTER = 8;
constexpr uint32_t SELECT_GAME = 9;
constexpr uint32_t EDIT_NAME = 15;
} // namespace screen_archive

namespace result_row {
constexpr uint32_t GAME_OVER_LAYOUT = 128;
constexpr uint32_t STAFF_LAYOUT = 133;
constexpr uint32_t CONTINUE_LAYOUT = 138;
constexpr uint32_t THANKS_TEXTURE = 146;
constexpr uint32_t TOTAL_RESULT_LAYOUT = 154;
constexpr uint32_t UPLOAD_LAYOUT = 157;
constexpr uint32_t SHOP_RANKING_LAYOUT = 159;
constexpr uint32_t NET_RANKING_LAYOUT = 161;
} // namespace result_row

namespace result_archive {
constexpr uint32_t GAME_OVER = 10;
constexpr uint32_t STAFF = 11;
constexpr uint32_t CONTINUE = 12;
constexpr uint32_t THANKS = 13;
constexpr uint32_t TOTAL_RESULT = 16;
constexpr uint32_t UPLOAD_RESULT = 17;
constexpr uint32_t SHOP_RANKING = 18;
constexpr uint32_t NET_RANKING = 19;
} // namespace result_archive

namespace manifest_archive {

constexpr uint32_t COMMON_LAYOUTS = 2;
constexpr uint32_t COMMON_TEXTURES = 20;
constexpr uint32_t CAMERA_100M = 30;
constexpr uint32_t CAMERA_POLE_VAULT = 66;
constexpr uint32_t CAMERA_LONG_JUMP = 67;
constexpr uint32_t CAMERA_JAVELIN = 71;
constexpr uint32_t COMMON_SOUNDS = 74;

} // namespace manifest_archive

// The events' own rows, one block an event in alphabetical order. Models, textures, camera
// animations and sounds are signed, as the resource calls that take them.

namespace manifest_row::arena {

// The resident layouts the arena events play beside the event panel (HUD_LAYOUT).
// The trail of the table tennis ball and of the fencers' blades.
constexpr int32_t TRAIL_TEXTURE = 285;

} // namespace manifest_row::arena

namespace manifest_row::boxing {

// The ring with its hall, the crowd and its two shades (archive 24).
constexpr int32_t ARENA_MODEL = 241;
constexpr int32_t CROWD_MODEL = 261;
constexpr int32_t CROWD_TEXTURES[2] = {246, 245};
// The gloves of the two boxers.
constexpr int32_t GLOVE_TEXTURES[2] = {1509, 1510};
// The camera animations in the director's camera order (archive 69).
constexpr int32_t CAMERA_ANIMATIONS[7] = {1280, 1281, 1282, 1283, 1284, 1285, 1279};

} // namespace manifest_row::boxing

namespace manifest_row::clay {

constexpr int32_t SKY_MODEL = 279;
constexpr int32_t STADIUM_MODEL = 271; // the stand and trap houses
constexpr int32_t CROWD_MODEL = 274;
constexpr int32_t CROWD_TEXTURES[2] = {269, 270};
// Target models by colour: blue, yellow, red.
constexpr int32_t TARGET_MODELS[3] = {1525, 1527, 1526};
// Camera animations: the opening sweep, the introductions (single, character 3, battle) and
// the reset view.
constexpr int32_t CAMERA_OPENING = 1314;
constexpr int32_t CAMERA_INTRO = 1315;
constexpr int32_t CAMERA_INTRO_J = 1316;
constexpr int32_t CAMERA_INTRO_BATTLE = 1317;
constexpr int32_t CAMERA_RESET = 1318;
constexpr int32_t CAMERA_ANIMATIONS[] = {1314, 1315, 1316, 1317, 1318};
// The 15 sound effects the event queues, in this order.
constexpr int32_t SOUNDS[] = {1328, 1329, 1489, 1490, 1491, 1326, 1492, 1493,
                              1365, 1367, 1368, 1373, 1374, 1376, 1375};

} // namespace manifest_row::clay

namespace manifest_row::fencing {

// The touch lights of player 1 and 2, the hall with the piste, the crowd and its two shades
// (archive 23).
constexpr int32_t LIGHT_MODELS[2] = {217, 218};
constexpr int32_t STADIUM_MODEL = 219;
constexpr int32_t CROWD_MODEL = 220;
constexpr int32_t CROWD_TEXTURES[2] = {234, 235};
// The sweep over the hall (archive 68).
constexpr int32_t CAMERA_SWEEP_ANIMATION = 1276;
// The event's 13 sounds in its sound table's order (the last the boxing event's crowd).
constexpr int32_t SOUNDS[13] = {1327, 1436, 1437, 1375, 1438, 1326, 1329,
                                1442, 1373, 1365, 1444, 1445, 1453};

} // namespace manifest_row::fencing

// The rows the field events (javelin, long jump, pole vault) share: their own layouts beside the
// common ones, and the stadium's crowd.
namespace manifest_row::field {

constexpr int32_t CROWD = 193;
constexpr int32_t CROWD_TEXTURES[2] = {194, 195};
constexpr int32_t SCREEN = 343; // the stadium's big screen
constexpr int32_t FLAGS = 346;
constexpr int32_t FLAG_TEXTURES[4] = {347, 348, 349, 350};
constexpr int32_t CROWD_ANIMATION = 353;

} // namespace manifest_row::field

namespace manifest_row::hurdles {

// The camera paths: overview, pan, reset, the race aim (or the other aim path), the battle
// halves.
constexpr uint32_t CAMERA_OVERVIEW = 1216;
constexpr uint32_t CAMERA_PAN = 1213;
constexpr uint32_t CAMERA_RESET = 1219;
constexpr uint32_t CAMERA_AIM = 1214;
constexpr uint32_t CAMERA_AIM_J = 1215;
constexpr uint32_t CAMERA_VS_1 = 1217;
constexpr uint32_t CAMERA_VS_2 = 1218;
constexpr int32_t CAMERA_ROWS[] = {CAMERA_OVERVIEW, CAMERA_PAN,  CAMERA_RESET,
                                   CAMERA_AIM,      CAMERA_VS_1, CAMERA_VS_2};
// The hurdle's model and its fall.
constexpr uint32_t HURDLE_MODEL = 1201;
constexpr uint32_t HURDLE_FALL = 1202;
// The runners' set animation.
constexpr uint32_t READY_ANIMATION = 353;
// The heads-up layouts by file: the result, the race panel, the prompts, the captions.
constexpr uint32_t LAYOUT_ROWS[] = {RESULT_LAYOUT, HUD_LAYOUT, PROMPT_LAYOUT, BANNER_LAYOUT};
// The players' markers.
// The event's sound-effect rows, requested into the chapter bank once loaded.
constexpr int32_t SOUND_ROWS[] = {1408, 1322, 1327, 1393, 1394, 1395, 1396, 1397, 1398, 1399, 1407,
                                  1400, 1401, 1402, 1403, 1390, 1326, 1329, 1384, 1392, 1405, 1406,
                                  1407, 1365, 1367, 1368, 1371, 1372, 1373, 1374, 1376};

} // namespace manifest_row::hurdles

namespace manifest_row::javelin {

// The event's sound effects, asked for when loading ends.
constexpr int32_t SOUND_ROWS[] = {1327, 1329, 1375, 1469, 1470, 1471, 1472, 1387,
                                  1473, 1474, 1475, 1476, 1477, 1479, 1480, 1478,
                                  1365, 1367, 1368, 1373, 1374, 1376, 1481};
// The spear model by character.
constexpr int32_t SPEAR_MODELS[10] = {1205, 1208, 1204, 1206, 1207, 1204, 1207, 1204, 1206, 1204};
// The camera animations of the single and the battle mode.
constexpr int32_t CAMERAS_SINGLE[6] = {1294, 1295, 1296, 1298, 1299, 1300};
constexpr int32_t CAMERAS_BATTLE[6] = {1294, 1295, 1297, 1298, 1299, 1300};

} // namespace manifest_row::javelin

namespace manifest_row::lifting {

constexpr int32_t VENUE_MODEL = 322;
constexpr int32_t LIGHT_MODELS[3] = {335, 334, 333};
constexpr int32_t CROWD_MODEL = 261;
constexpr int32_t CROWD_TEXTURES[2] = {246, 245};
constexpr int32_t RESTING_BARBELL = 1524; // the barbell on the platform
// Camera animations by index, single and battle mode.
constexpr int32_t CAMERAS_SINGLE[8] = {1301, 1302, 1303, 1304, 1305, 1306, 1307, 1313};
constexpr int32_t CAMERAS_BATTLE[8] = {1301, 1308, 1309, 1310, 1311, 1312, 1307, 1313};
// The sound rows requested into the per-scene bank at load, in this order.
constexpr int32_t SOUNDS[] = {1327, 1482, 1483, 1484, 1485, 1486, 1326, 1329, 1487, 1488,
                              1482, 1365, 1363, 1367, 1368, 1373, 1374, 1376, 1375};

} // namespace manifest_row::lifting

namespace manifest_row::longjump {

// The event's sound effects, asked for when loading ends.
constexpr int32_t SOUND_ROWS[] = {1327, 1425, 1426, 1427, 1428, 1429, 1430, 1431, 1432, 1326, 1434,
                                  1435, 1387, 1392, 1365, 1367, 1368, 1373, 1374, 1376, 1375};
constexpr int32_t LANDING_MARK = 189;
constexpr int32_t FOOTPRINT = 191;
// The camera paths of entries 1 to 9, and those characters 3 and 8 take for entries 3, 5, 6
// and 7.
constexpr int32_t CAMERA_PATHS[9] = {1261, 1262, 1263, 1265, 1267, 1268, 1269, 1270, 1275};
constexpr int32_t CAMERA_PATHS_J[4] = {1271, 1272, 1273, 1274};

} // namespace manifest_row::longjump

namespace manifest_row::polevault {

constexpr uint32_t PANEL_LAYOUT = 79; // the button-sequence panel
constexpr int32_t GYMNASIUM = 197;
constexpr int32_t AUDIENCE = 214;
constexpr int32_t AUDIENCE_TEXTURES[2] = {215, 216};
// Camera animations: the eight fixed ones by mode, then the three swing views by mode and
// character.
constexpr int32_t CAMERAS_SINGLE[8] = {1221, 1222, 1254, 1255, 1257, 1258, 1224, 1260};
constexpr int32_t CAMERAS_BATTLE[8] = {1221, 1223, 1254, 1256, 1259, 1258, 1225, 1226};
constexpr int32_t CHARACTER_CAMERAS[2][3][10] = {
    {{1249, 1249, 1248, 1247, 1250, 1248, 1250, 1248, 1247, 1248},
     {1252, 1252, 1252, 1252, 1252, 1252, 1252, 1252, 1252, 1252},
     {1227, 1235, 1230, 1229, 1236, 1232, 1231, 1233, 1228, 1234}},
    {{1251, 1251, 1251, 1251, 1251, 1251, 1251, 1251, 1251, 1251},
     {1253, 1253, 1253, 1253, 1253, 1253, 1253, 1253, 1253, 1253},
     {1237, 1245, 1239, 1240, 1246, 1242, 1241, 1243, 1238, 1244}},
};

} // namespace manifest_row::polevault

namespace manifest_row::sprint100m {

// The camera paths, and the order they are requested in.
constexpr uint32_t CAMERA_OVERVIEW = 336;
constexpr uint32_t CAMERA_INTRO = 337;
constexpr uint32_t CAMERA_RACE_SINGLE = 339;
constexpr uint32_t CAMERA_RACE_P2 = 340;
constexpr uint32_t CAMERA_RACE_BATTLE = 341;
constexpr uint32_t CAMERA_RESULT = 342;
constexpr int32_t CAMERA_ROWS[] = {CAMERA_OVERVIEW,    CAMERA_INTRO,   CAMERA_RACE_SINGLE,
                                   CAMERA_RACE_BATTLE, CAMERA_RACE_P2, CAMERA_RESULT};
// The heads-up layouts by file number 0 to 4: the captions, the prompts, the race panel, the
// result, the players' markers.
constexpr uint32_t LAYOUT_ROWS[] = {BANNER_LAYOUT, PROMPT_LAYOUT, HUD_LAYOUT, RESULT_LAYOUT,
                                    MARKER_LAYOUT};
// The event's sound-effect rows, requested into the chapter bank once loaded.
constexpr int32_t SOUND_ROWS[] = {1382, 1322, 1327, 1384, 1387, 1385, 1386, 1387,
                                  1388, 1389, 1390, 1391, 1326, 1329, 1392, 1365,
                                  1371, 1367, 1368, 1372, 1373, 1374, 1376};

} // namespace manifest_row::sprint100m

namespace manifest_row::tabletennis {

// The stadium with its table, the crowd and its two shades (archive 28).
constexpr int32_t STADIUM_MODEL = 293;
constexpr int32_t CROWD_MODEL = 292;
constexpr int32_t CROWD_TEXTURES[2] = {297, 296};
// The ball and its texture (archive 26).
constexpr int32_t BALL_MODEL = 283;
constexpr int32_t BALL_TEXTURE = 284;
// The camera animations in the director's camera order (archive 70).
constexpr int32_t CAMERA_ANIMATIONS[8] = {1287, 1289, 1288, 1291, 1290, 1286, 1292, 1293};

} // namespace manifest_row::tabletennis
