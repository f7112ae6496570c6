// The resource manifest: rows per archive, the kinds by extension, the telling rows and the
// archive paths.
#include "dorvanex/scene/CResourceManifest.h"
#include "dorvanex/scene/ManifestRows.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

// Archives own contiguous runs of rows: each archive's first row equals the sum of the counts
// before it, and every row in the run reports that archive.
TEST(CResourceManifest, RowsPerArchive) {
    // Row counts indexed by archive number, from 0 to NR_ARCHIVES - 1.
    const uint32_t expected[NR_ARCHIVES] = {
        11, 31, 31, 6,  2, 9,  4,  9,  14, 11, 5,  5,  8,  1,  1,  6,  3,  2,  2,  2,  4, 30,
        20, 24, 22, 20, 3, 6,  19, 25, 7,  3,  5,  51, 5,  30, 13, 20, 28, 28, 28, 64, 4, 21,
        65, 5,  21, 70, 4, 15, 58, 4,  58, 4,  64, 4,  56, 4,  58, 6,  58, 4,  3,  6,  2, 9,
        40, 15, 3,  7,  8, 7,  13, 5,  58, 5,  11, 16, 16, 11, 10, 23, 13, 7,  5,  7,  36};
    uint32_t row = 0;
    for (uint32_t a = 0; a < NR_ARCHIVES; ++a) {
        EXPECT_EQ(getArchiveFirstRow(a), row) << a;
        EXPECT_EQ(getArchiveRowCount(a), expected[a]) << a;
        for (uint32_t i = 0; i < expected[a]; ++i) {
            EXPECT_EQ(getResourceEntry(row + i).archive, a);
        }
        row += expected[a];
    }
    // The counts must add up to exactly NR_RESOURCES, so no rows are left over after the last
    // archive.
    EXPECT_EQ(row, NR_RESOURCES);
    // The row one past the end reports archive 0xFFFFFFFF rather than a real archive.
    EXPECT_EQ(getResourceEntry(NR_RESOURCES).archive, 0xFFFFFFFFu);
}

// Counts each row's kind from its name's extension. The eleven expected totals add up to 1537
// rows, and KIND_NONE must be zero, so every name has to carry a known extension.
TEST(CResourceManifest, KindsByExtension) {
    std::map<uint32_t, uint32_t> counts;
    for (uint32_t i = 0; i < NR_RESOURCES; ++i) {
        ++counts[getResourceKindOfName(getResourceEntry(i).name)];
    }
    EXPECT_EQ(counts[KIND_ANIMATION], 762u);
    // 317 ".png" and one ".dds".
    EXPECT_EQ(counts[KIND_TEXTURE], 318u);
    EXPECT_EQ(counts[KIND_SOUND_EFFECT], 181u);
    EXPECT_EQ(counts[KIND_CAMERA_ANIMATION], 114u);
    EXPECT_EQ(counts[KIND_MODEL], 83u);
    EXPECT_EQ(counts[KIND_EFFECT_SET], 42u);
    EXPECT_EQ(counts[KIND_LAYOUT], 24u);
    EXPECT_EQ(counts[KIND_FACE], 10u);
    EXPECT_EQ(counts[KIND_TEXTURE_ANIMATION], 1u);
    EXPECT_EQ(counts[KIND_FONTS], 1u);
    EXPECT_EQ(counts[KIND_SOUND_LIST], 1u);
    EXPECT_EQ(counts[KIND_NONE], 0u);
}

// Samples rows across archives, including names that keep their subfolder path with backslashes,
// and checks the archive path builder and its buffer limit.
TEST(CResourceManifest, TellingRowsAndPaths) {
    const struct {
        uint32_t row;
        uint32_t archive;
        const char16_t* name;
    } rows[] = {{0, 0, u"speff_common_win.eff"},
                {11, 1, u"100M\\speff_100M_ready.eff"},
                {42, 2, u"SYSTEM\\SPUI100M_RES\\spui100m_res.dld"},
                {147, 14, u"MLSAC.TTF"},
                {164, 20, u"spuicom_pravel_logo.png"},
                {167, 21, u"SP_100M_scene_Stadium.model"},
                {1319, 74, u"SoundList.scd"},
                {1320, 74, u"SPPravelLogo.adpcm.sound"},
                {1536, 86, u"SPCommonaccessorygun.png"}};
    for (const auto& r : rows) {
        EXPECT_EQ(getResourceEntry(r.row).archive, r.archive) << r.row;
        EXPECT_EQ(std::u16string(getResourceEntry(r.row).name), r.name) << r.row;
    }
    // Archive 33 starts with a character model, which pins the first row of a mid-table archive.
    EXPECT_EQ(getResourceEntry(getArchiveFirstRow(33)).name, std::u16string(u"SPAmeW100M.model"));
    char16_t path[260];
    ASSERT_TRUE(getArchivePath(0, path, 260));
    // "Arc/CommonPMEffect.arc" is 22 code units, so it needs 23 slots once the terminator is
    // counted.
    EXPECT_EQ(std::u16string(path), u"Arc/CommonPMEffect.arc");
    // With 22 slots there is no room for the terminator and the call fails; 23 is the least that
    // works.
    EXPECT_FALSE(getArchivePath(0, path, 22));
    EXPECT_TRUE(getArchivePath(0, path, 23));
    EXPECT_FALSE(getArchivePath(NR_ARCHIVES, path, 260));
    // The failed call for an out-of-range archive leaves an empty string, although the previous
    // call had filled the buffer.
    EXPECT_EQ(path[0], 0);
}

// Every named row and archive still stands for its file.
TEST(CResourceManifest, NamedRowsStandForTheirFiles) {
    namespace mr = manifest_row;
    namespace ma = manifest_archive;
    // Each named row or archive constant is checked against the file it must stand for, so
    // reordering the manifest rows without updating the constants fails here.
    const struct {
        uint32_t row;
        uint32_t archive;
        const char16_t* name;
    } rows[] = {
        {mr::RESULT_LAYOUT, ma::COMMON_LAYOUTS, u"SYSTEM\\SPUI100M_RES\\spui100m_res.dld"},
        {mr::RESULT_GLYPHS, ma::COMMON_LAYOUTS, u"SYSTEM\\SPUI100M_RES\\spui100m_res_0.png"},
        {mr::RESULT_SHEETS, ma::COMMON_LAYOUTS, u"SYSTEM\\SPUI100M_RES\\spui100m_res_1.png"},
        {mr::BACKGROUND_LAYOUT, ma::COMMON_LAYOUTS, u"SYSTEM\\SPUICOM_BG\\spuicom_bg.dld"},
        {mr::COUNTDOWN_LAYOUT, ma::COMMON_LAYOUTS, u"SYSTEM\\SPUICOM_TIMER\\spuicom_countdown.dld"},
        {mr::COUNTDOWN_DIGITS, ma::COMMON_LAYOUTS,
         u"SYSTEM\\SPUICOM_TIMER\\spuicom_countdown_0.png"},
        {mr::HUD_LAYOUT, ma::COMMON_LAYOUTS, u"GAME\\spuicom_new_gau\\spuicom_gau.dld"},
        {mr::HUD_PARTS_0, ma::COMMON_LAYOUTS, u"GAME\\spuicom_new_gau\\spuicom_gau_0.png"},
        {mr::HUD_PARTS_1, ma::COMMON_LAYOUTS, u"GAME\\spuicom_new_gau\\spuicom_gau_1.png"},
        {mr::HUD_PLATES, ma::COMMON_LAYOUTS, u"GAME\\spuicom_new_gau\\spuicom_gau_2.png"},
        {mr::BOARD_LAYOUT, ma::COMMON_LAYOUTS, u"GAME\\spuicom_rank\\spuicom_rank.dld"},
        {mr::BOARD_ART, ma::COMMON_LAYOUTS, u"GAME\\spuicom_rank\\spuicom_rank_0.png"},
        {mr::OFFLINE_LAYOUT, ma::COMMON_LAYOUTS, u"SYSTEM\\spuicom_nosignal\\spuicom_nosignal.dld"},
        {mr::OFFLINE_ART, ma::COMMON_LAYOUTS, u"SYSTEM\\spuicom_nosignal\\spuicom_nosignal_0.png"},
        {mr::LOADING_LAYOUT, ma::COMMON_LAYOUTS, u"SYSTEM\\spuicom_loading\\spuicom_loading.dld"},
        {mr::FONT, 14, u"MLSAC.TTF"},
        {mr::DIGIT_TEXTURE, ma::COMMON_TEXTURES, u"spui100m_num_time.png"},
        {mr::FLARE_TEXTURE, ma::COMMON_TEXTURES, u"spuicom_flare.png"},
        {mr::STADIUM, 21, u"SP_100M_scene_Stadium.model"},
        {mr::SOUND_LIST, ma::COMMON_SOUNDS, u"SoundList.scd"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(getResourceEntry(r.row).archive, r.archive) << r.row;
        EXPECT_EQ(std::u16string(getResourceEntry(r.row).name), r.name) << r.row;
    }
    // The camera archive constants are checked by their archive file names.
    EXPECT_EQ(std::u16string(getArchiveName(ma::CAMERA_100M)), u"100MCamera.arc");
    EXPECT_EQ(std::u16string(getArchiveName(ma::CAMERA_LONG_JUMP)), u"JumpCamera.arc");
}

// The arena events' rows stand for their files too.
TEST(CResourceManifest, ArenaEventRowsStandForTheirFiles) {
    namespace ar = manifest_row::arena;
    namespace bx = manifest_row::boxing;
    namespace fe = manifest_row::fencing;
    namespace tt = manifest_row::tabletennis;
    // The row is int64_t so that signed and unsigned constants from the different namespaces all
    // fit without narrowing in the braced list.
    const struct {
        int64_t row;
        uint32_t archive;
        const char16_t* name;
    } rows[] = {
        {manifest_row::MARKER_LAYOUT, 2, u"GAME\\1p_2p\\1p_2p.dld"},
        {manifest_row::PROMPT_LAYOUT, 2, u"GAME\\spuicom_btn\\spuicom_btn.dld"},
        {manifest_row::BANNER_LAYOUT, 3, u"spuicom_ready.dld"},
        {ar::TRAIL_TEXTURE, 26, u"ballTrackTex.dds"},
        {bx::ARENA_MODEL, 24, u"SP_boxing_scene_Stadium.model"},
        {bx::CROWD_MODEL, 24, u"SP_boxing_scene_Stadium_people.model"},
        {bx::CROWD_TEXTURES[0], 24, u"SP_scene_Stadium_people01.png"},
        {bx::CROWD_TEXTURES[1], 24, u"SP_scene_Stadium_people02.png"},
        {bx::GLOVE_TEXTURES[0], 86, u"SPCommonaccessorygloves1.png"},
        {bx::GLOVE_TEXTURES[1], 86, u"SPCommonaccessorygloves2.png"},
        {bx::CAMERA_ANIMATIONS[0], 69, u"SPCameraboxing01_camera1.camanime"},
        {bx::CAMERA_ANIMATIONS[1], 69, u"SPCameraboxing02_camera4.camanime"},
        {bx::CAMERA_ANIMATIONS[2], 69, u"SPCameraboxing03a_camera3.camanime"},
        {bx::CAMERA_ANIMATIONS[3], 69, u"SPCameraboxing03b_camera3.camanime"},
        {bx::CAMERA_ANIMATIONS[4], 69, u"SPCameraboxing031p_camera2.camanime"},
        {bx::CAMERA_ANIMATIONS[5], 69, u"SPCameraboxing032p_camera1.camanime"},
        {bx::CAMERA_ANIMATIONS[6], 69, u"SPCameraboxing00_camera1.camanime"},
        {fe::LIGHT_MODELS[0], 23, u"SP_fencing_scene_1Plight.model"},
        {fe::LIGHT_MODELS[1], 23, u"SP_fencing_scene_2Plight.model"},
        {fe::STADIUM_MODEL, 23, u"SP_fencing_scene_Stadium.model"},
        {fe::CROWD_MODEL, 23, u"SP_fencing_scene_Stadium_people.model"},
        {fe::CROWD_TEXTURES[0], 23, u"SP_scene_Stadium_people01.png"},
        {fe::CROWD_TEXTURES[1], 23, u"SP_scene_Stadium_people02.png"},
        {fe::CAMERA_SWEEP_ANIMATION, 68, u"SPCameraFencing01_camera1.camanime"},
        {fe::SOUNDS[0], 74, u"SPCommonBackgroundCheer.adpcm.sound"},
        {fe::SOUNDS[1], 80, u"SPFencingCollision.adpcm.sound"},
        {fe::SOUNDS[2], 80, u"SPFencingHit.adpcm.sound"},
        {fe::SOUNDS[3], 74, u"SPCommonStart.adpcm.sound"},
        {fe::SOUNDS[4], 80, u"SPFencingMoving.adpcm.sound"},
        {fe::SOUNDS[5], 74, u"SPCommonCursorOK.adpcm.sound"},
        {fe::SOUNDS[6], 74, u"SPCommonCheerBig.adpcm.sound"},
        {fe::SOUNDS[7], 80, u"SPFencingRoundIntro.adpcm.sound"},
        {fe::SOUNDS[8], 74, u"SPCommonDeleteTicketMulti.adpcm.sound"},
        {fe::SOUNDS[9], 74, u"SPCommonDeleteTicket.adpcm.sound"},
        {fe::SOUNDS[10], 80, u"SPFencingAttack.adpcm.sound"},
        {fe::SOUNDS[11], 80, u"SPFencingFaint.adpcm.sound"},
        {fe::SOUNDS[12], 81, u"SPBoxingFighting.adpcm.sound"},
        {tt::STADIUM_MODEL, 28, u"SP_pingpong_scene_Stadium.model"},
        {tt::CROWD_MODEL, 28, u"SP_pingpong_scene_Stadium_people.model"},
        {tt::CROWD_TEXTURES[0], 28, u"SP_scene_Stadium_people01.png"},
        {tt::CROWD_TEXTURES[1], 28, u"SP_scene_Stadium_people02.png"},
        {tt::BALL_MODEL, 26, u"SPCommonaccessoryball.model"},
        {tt::BALL_TEXTURE, 26, u"SPCommonaccessoryball.png"},
        {tt::CAMERA_ANIMATIONS[0], 70, u"SPCamerapingpang01_camera2.camanime"},
        {tt::CAMERA_ANIMATIONS[1], 70, u"SPCamerapingpang03_camera5.camanime"},
        {tt::CAMERA_ANIMATIONS[2], 70, u"SPCamerapingpang02_camera4.camanime"},
        {tt::CAMERA_ANIMATIONS[3], 70, u"SPCamerapingpang05_camera7.camanime"},
        {tt::CAMERA_ANIMATIONS[4], 70, u"SPCamerapingpang04_camera6.camanime"},
        {tt::CAMERA_ANIMATIONS[5], 70, u"SPCamerapingpang00_camera1.camanime"},
        {tt::CAMERA_ANIMATIONS[6], 70, u"SPCamerapingpangvs03_camera2.camanime"},
        {tt::CAMERA_ANIMATIONS[7], 70, u"SPCamerapingpangvs04_camera2.camanime"},
    };
    for (const auto& r : rows) {
        // The cast back to uint32_t is what getResourceEntry takes.
        const auto row = static_cast<uint32_t>(r.row);
        EXPECT_EQ(getResourceEntry(row).archive, r.archive) << r.row;
        EXPECT_EQ(std::u16string(getResourceEntry(row).name), r.name) << r.row;
    }
}

// The field events' own named rows (a table's first and last entries) still stand for their
// files.
TEST(CResourceManifest, FieldEventRowsStandForTheirFiles) {
    namespace field = manifest_row::field;
    namespace jav = manifest_row::javelin;
    namespace lj = manifest_row::longjump;
    namespace pv = manifest_row::polevault;
    // Only names are checked here, not archives.
    const struct {
        int64_t row;
        const char16_t* name;
    } rows[] = {
        {manifest_row::MARKER_LAYOUT, u"GAME\\1p_2p\\1p_2p.dld"},
        {manifest_row::PROMPT_LAYOUT, u"GAME\\spuicom_btn\\spuicom_btn.dld"},
        {manifest_row::BANNER_LAYOUT, u"spuicom_ready.dld"},
        {field::CROWD, u"SP_100M_scene_Stadium_people.model"},
        {field::CROWD_TEXTURES[1], u"SP_scene_Stadium_people02.png"},
        {field::SCREEN, u"SP_100M_scene_Stadium_tv.model"},
        {field::FLAGS, u"SP_100M_scene_Stadium_flag.model"},
        {field::FLAG_TEXTURES[3], u"SP_scene_Stadium_flag03d.png"},
        {jav::SOUND_ROWS[0], u"SPCommonBackgroundCheer.adpcm.sound"},
        {jav::SOUND_ROWS[22], u"SPJavelinSpeedUp.adpcm.sound"},
        {jav::SPEAR_MODELS[0], u"SPCommonaccessoryjavelin_ChiM.model"},
        {jav::SPEAR_MODELS[1], u"SPCommonaccessoryjavelin_JapW.model"},
        {jav::CAMERAS_SINGLE[0], u"SPCameraJavelinStatiumIntro.camanime"},
        {jav::CAMERAS_BATTLE[5], u"SPCameraJavelinEnd.camanime"},
        {lj::SOUND_ROWS[11], u"SPLongJumpSecondTry.adpcm.sound"},
        {lj::LANDING_MARK, u"SP_jump_scene_Stadium_bunker.model"},
        {lj::FOOTPRINT, u"foot.model"},
        {lj::CAMERA_PATHS[0], u"SPcamerajump01_camera1.camanime"},
        {lj::CAMERA_PATHS[8], u"SPcamerajump00_camera1.camanime"},
        {lj::CAMERA_PATHS_J[0], u"SPcamerajump03_Jcamera1.camanime"},
        {pv::PANEL_LAYOUT, u"spuivault_btn.dld"},
        {pv::GYMNASIUM, u"gymnasium.model"},
        {pv::AUDIENCE, u"SP_vault_scene_Stadium_people.model"},
        {pv::CAMERAS_SINGLE[0], u"SPCameravault_Gym_Intro.camanime"},
        {pv::CAMERAS_SINGLE[7], u"SPVault_demo_loop.camanime"},
        {pv::CAMERAS_BATTLE[7], u"SPVault_WholeVS2P.camanime"},
        {pv::CHARACTER_CAMERAS[0][2][0], u"SPVault_cycle00_ChiM.camanime"},
        {pv::CHARACTER_CAMERAS[1][1][9], u"SPVault_cycle02VS.camanime"},
    };
    for (const auto& r : rows) {
        // Range checks come before the cast, so a negative or too large constant fails the test
        // instead of looking up a wrapped row.
        ASSERT_GE(r.row, 0);
        ASSERT_LT(r.row, int64_t{NR_RESOURCES});
        EXPECT_EQ(std::u16string(getResourceEntry(static_cast<uint32_t>(r.row)).name), r.name)
            << r.row;
    }
}
