// The demo's packs, as the build made them with the asset generator and packtool: every
// file the game loads is in them and is what the game expects of it. Pictures and sounds
// are loaded through the engine itself; the map and window files are read by their
// layout; the intro is decoded with FFmpeg.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "Assets.h"
#include "core/Vorn2DEngine.h"
#include "fixtures/PackFiles.h"
#include "support/Support.h"

using namespace Vorn2DEngine;

namespace {

std::string PackPath(const char* pack) { return std::string(std::getenv("VORN_BINARY_DIR")) + "/demo_data/" + pack; }

// Every member of the three packs, by name.
std::map<std::string, std::string> Members() {
  std::map<std::string, std::string> members;
  for (const char* pack : demo::kPacks) {
    std::vector<vorn_test::PackMember> list;
    EXPECT_TRUE(vorn_test::ParsePack(vorn_test::ReadFile(PackPath(pack)), &list)) << pack;
    for (const auto& m : list) members[m.name] = m.data;
  }
  return members;
}

int32_t I32(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes.at(at + i));
  return static_cast<int32_t>(v);
}

class DemoAssets : public ::testing::Test {
 protected:
  void SetUp() override {
    root = CreateRoot();
    ASSERT_TRUE(root->Init("assets.log", 800, 600, 32));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(root->GetPackManager()->OpenPack(i, PackPath(demo::kPacks[i]).c_str()));
  }
  void TearDown() override {
    root->Shutdown();
    delete root;
  }
  CRoot* root = nullptr;
};

// Each picture is a bitmap drawn at the size the game loads it at (one the generator drew
// at another size would be stretched), and it loads through the engine at that size.
TEST_F(DemoAssets, EveryPictureLoadsAtItsSize) {
  const std::map<std::string, std::string> members = Members();
  CGraphicSystem* gfx = root->GetGraphicSystem();
  int pictures = 0;
  demo::ForEachPicture([&](int slot, const std::string& file, demo::Size size) {
    ++pictures;
    const auto member = members.find(file);
    ASSERT_NE(member, members.end()) << file;
    const std::string& bmp = member->second;
    ASSERT_GE(bmp.size(), 26u) << file;
    EXPECT_EQ(bmp.substr(0, 2), "BM") << file;
    EXPECT_EQ(I32(bmp, 18), size.width) << file;
    EXPECT_EQ(std::abs(I32(bmp, 22)), size.height) << file;  // negative for a top-down bitmap
    char name[260];
    std::snprintf(name, sizeof(name), "%s", file.c_str());
    EXPECT_TRUE(gfx->LoadTexture(slot, name, size.width, size.height)) << file;
  });
  EXPECT_EQ(pictures, 9 + 6 + 4 + 8 + 2 * 76);  // tiles, GUI, objects, torch frames, two units
}

TEST_F(DemoAssets, EverySoundAndTheMusicLoad) {
  CSoundSystem* sound = root->GetSoundSystem();
  for (int slot = 0; slot < demo::kSoundCount; ++slot) {
    char name[260];
    std::snprintf(name, sizeof(name), "%s", demo::kSoundFiles[slot]);
    EXPECT_TRUE(sound->LoadSound(slot, name)) << name;
  }
  char music[260];
  std::snprintf(music, sizeof(music), "%s", demo::kMusicFile);
  EXPECT_TRUE(sound->LoadMusic(demo::kMusicSlot, music));
}

// The map: its header, a tile record per tile, no units or objects; walls and trees
// leave the hero's and goblins' places walkable.
TEST(DemoFiles, TheMapFileHasItsLayout) {
  const std::string map = Members().at(demo::kMapFile);
  const int n = demo::kMapSide;
  ASSERT_EQ(map.size(), 28u + n * n * 12u + 8u);
  EXPECT_EQ(I32(map, 4), n);
  EXPECT_EQ(I32(map, 8), n);
  EXPECT_EQ(I32(map, 12), 0);  // the hero is the viewer
  EXPECT_EQ(I32(map, 16), demo::kTileFog);
  EXPECT_EQ(I32(map, 20), demo::kMapUnitBound);
  EXPECT_EQ(I32(map, 24), demo::kMapObjectBound);
  auto tile = [&](int x, int y) { return 28 + (x + y * n) * 12; };
  for (auto [x, y] : {std::pair{2, 9}, {8, 14}, {14, 5}, {16, 12}, {5, 11}}) EXPECT_EQ(map[tile(x, y) + 8], 1) << x << "," << y;
  EXPECT_EQ(map[tile(10, 3) + 8], 0);  // a wall
  EXPECT_EQ(I32(map, tile(10, 3) + 4), demo::kTileWall);
  for (int i = 0; i < n * n; ++i) EXPECT_EQ(map[28 + i * 12 + 9], 1) << "every tile starts hidden";
}

TEST(DemoFiles, TheWindowFileHoldsEveryWindow) {
  const std::string gui = Members().at(demo::kGuiWindowFile);
  ASSERT_EQ(gui.size(), 4u + demo::kWindowCount * 308u);
  EXPECT_EQ(I32(gui, 0), demo::kWindowCount);
  for (int i = 0; i < demo::kWindowCount; ++i) {
    const size_t r = 4 + i * 308;
    EXPECT_EQ(I32(gui, r), i);
    EXPECT_EQ(I32(gui, r + 8), i);
  }
  const size_t edit = 4 + demo::kWindowNameEdit * 308;
  EXPECT_EQ(I32(gui, edit + 288), 1);  // an edit box
  EXPECT_EQ(I32(gui, edit + 300), demo::kGuiEdit);
}

TEST(DemoFiles, TheIntroIsAVideoOfSomeSeconds) {
  const std::string file = "intro_check.avi";
  ASSERT_TRUE(vorn_test::WriteFile(file, Members().at(demo::kIntroVideoFile)));
  AVFormatContext* format = nullptr;
  ASSERT_EQ(avformat_open_input(&format, file.c_str(), nullptr, nullptr), 0);
  ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
  const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  ASSERT_GE(video, 0);
  const AVCodecParameters* par = format->streams[video]->codecpar;
  EXPECT_EQ(par->width, 320);
  EXPECT_EQ(par->height, 240);
  AVCodecContext* codec = avcodec_alloc_context3(avcodec_find_decoder(par->codec_id));
  avcodec_parameters_to_context(codec, par);
  ASSERT_EQ(avcodec_open2(codec, nullptr, nullptr), 0);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  int frames = 0;
  while (av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == video && avcodec_send_packet(codec, packet) >= 0)
      while (avcodec_receive_frame(codec, frame) >= 0) ++frames;
    av_packet_unref(packet);
  }
  avcodec_send_packet(codec, nullptr);
  while (avcodec_receive_frame(codec, frame) >= 0) ++frames;
  EXPECT_EQ(frames, 75);  // three seconds at 25 frames a second
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
}

}  // namespace
