// The WAV reader on files the tests write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Faults.h"
#include "fixtures/WavWriter.h"
#include "sound/internal/CWaveFile.h"
#include "support/Support.h"

using Vorn2DEngine::CWaveFile;
using vorn_test::WavFile;
using vorn_test::LayoutOf;
using vorn_test::WavLayout;

namespace {

// Byte i is (i * 7 + 1) modulo 256, so the text starts 1, 8, 15 and byte 37 wraps from 260 to 4.
// As 7 is odd, the pattern repeats only after 256 bytes: data read from a place shifted by less
// than that does not compare equal.
std::string Bytes(size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(i * 7 + 1));
  return s;
}

// Asks for the whole data in one Read, from wherever the reader stands, and cuts the result to the
// count given back. A short read thus shows as a shorter string. EXPECT is used because ASSERT
// cannot stand in a function that returns a value.
std::string ReadAll(CWaveFile& w) {
  std::string out(w.GetDataSize(), '\0');
  uint32_t got = 0;
  EXPECT_EQ(w.Read(reinterpret_cast<unsigned char*>(out.data()), w.GetDataSize(), &got), CWaveFile::kOk);
  out.resize(got);
  return out;
}

// recordSize is 18 plus the format's extra bytes: 18 without any, also where the file's "fmt "
// chunk has no extra-size field, 20 with two and 40 with the 22 of the extensible record.
struct GoodCase {
  const char* what;
  WavLayout layout;
  uint32_t recordSize;
};

TEST(WaveFile, OpensTheFormatsItReads) {
  WavLayout pcm18 = LayoutOf(1, 1, 22050, 16);
  pcm18.extraSizeField = true;
  WavLayout adpcm = LayoutOf(2, 1, 22050, 4);
  adpcm.blockAlign = 256;
  adpcm.extra = {0xF4, 0x01};
  WavLayout chunksBefore = LayoutOf(1, 2, 44100, 16);
  chunksBefore.before = {{"fact", vorn_test::Le32(300)},
                         {"LIST", "INFO" + vorn_test::RiffChunk("ISFT", std::string("odd", 3))},
                         {"junk", "x"}};  // odd sizes: pad bytes follow
  WavLayout extensible = LayoutOf(0xFFFE, 2, 44100, 16);
  extensible.extra = vorn_test::ExtensibleExtra(16, 3, 1);
  // Both chunks before the data have odd sizes: "junk" holds 1 byte and "LIST" 4 + 4 + 4 + 3 = 15.
  // The reader has to find the next chunk directly after each, where the pad byte would have been.
  WavLayout unpadded = LayoutOf(1, 1, 22050, 16);
  unpadded.padOddChunks = false;
  unpadded.before = {{"junk", "x"}, {"LIST", "INFO" + vorn_test::Le32(0x54465349) + vorn_test::Le32(3) + "odd"}};
  const GoodCase cases[] = {
      {"PCM 8-bit mono", LayoutOf(1, 1, 11025, 8), 18},
      {"extensible PCM", extensible, 40},
      {"odd chunks written without their pad bytes", unpadded, 18},
      {"PCM 16-bit stereo", LayoutOf(1, 2, 48000, 16), 18},
      {"PCM, 18-byte fmt", pcm18, 18},
      {"non-PCM with extra-size 2", adpcm, 20},
      {"data after fact, LIST and an odd chunk", chunksBefore, 18},
  };
  vorn_test::ScratchDir dir("wave-good");
  for (const GoodCase& c : cases) {
    // 601 is odd and no whole number of 16-bit samples. GetDataSize must give the size as the
    // chunk states it, neither rounded down to whole frames nor counting a pad byte.
    const std::string data = Bytes(601);
    const std::string path = dir / "sound.wav";
    ASSERT_TRUE(vorn_test::WriteFile(path, WavFile(c.layout, data)));
    CWaveFile w;
    ASSERT_EQ(w.Open(path.c_str()), CWaveFile::kOk) << c.what;
    const Vorn2DEngine::WaveFormat* f = w.GetFormat();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->formatTag, c.layout.formatTag) << c.what;
    EXPECT_EQ(f->channels, c.layout.channels) << c.what;
    EXPECT_EQ(f->samplesPerSecond, c.layout.rate) << c.what;
    EXPECT_EQ(f->bitsPerSample, c.layout.bits) << c.what;
    EXPECT_EQ(f->RecordSize(), c.recordSize) << c.what;
    EXPECT_EQ(f->extra, c.layout.extra) << c.what;
    EXPECT_EQ(w.GetDataSize(), 601u) << c.what;
    EXPECT_EQ(ReadAll(w), data) << c.what;
  }
}

// An odd chunk written without its pad byte, before a "data" chunk whose size has a
// printable low byte and whose samples start with silence: one byte on, "ata" and that
// byte look like an identifier and the next bytes like a size that fits. The reading
// whose chunks run to the end of the file is taken; with the pad byte the file reads as
// it always did.
TEST(WaveFile, AMissingPadByteIsFoundWhateverSizeTheDataHas) {
  WavLayout layout = LayoutOf(1, 1, 22050, 16);
  layout.before = {{"LIST", "INFOINAM" + vorn_test::Le32(5) + "abcde"}};  // 17 bytes
  // Collected instead of asserted one by one, so that a failure lists each size that was misread
  // and whether its file had the pad byte.
  std::vector<std::string> misread;  // the files not read as written
  // The low byte runs through the 95 printable characters under two high bytes, giving sizes 288
  // to 382 and 22048 to 22142. The smallest is above 200, so size - 200 below cannot wrap.
  for (uint32_t high : {0x5600u, 0x0100u}) {
    for (uint32_t low = 0x20; low <= 0x7E; ++low) {
      const uint32_t size = high | low;
      // The zeros complete the false size. For 0x5620 the size bytes are 20 56 00 00; read one
      // byte late, the identifier is "ata " and the size 56 00 00 00, which is 86 and fits in the
      // file.
      const std::string data = std::string(200, '\0') + Bytes(size - 200);
      for (bool padded : {false, true}) {
        layout.padOddChunks = padded;
        const std::string file = WavFile(layout, data);
        CWaveFile w;
        // The order matters: ReadAll runs only once the file is open and its data size is right,
        // so a misread size is never used to allocate or read.
        if (w.OpenMemory(file.data(), static_cast<uint32_t>(file.size())) != CWaveFile::kOk ||
            w.GetDataSize() != size || ReadAll(w) != data)
          misread.push_back(std::to_string(size) + (padded ? " padded" : " without the pad"));
      }
    }
  }
  EXPECT_EQ(misread, std::vector<std::string>{});
}

TEST(WaveFile, ReadsStopAtTheEndOfTheDataAndRewindGoesBack) {
  vorn_test::ScratchDir dir("wave-read");
  const std::string data = Bytes(600);
  ASSERT_TRUE(vorn_test::WriteFile(dir / "a.wav", WavFile(LayoutOf(1, 1, 8000, 8), data) + "trailing bytes"));
  CWaveFile w;
  ASSERT_EQ(w.Open((dir / "a.wav").c_str()), CWaveFile::kOk);
  std::vector<unsigned char> buffer(1000);
  // A value no read here could give, so the check for 600 also proves that Read set the count.
  uint32_t got = 12345;
  ASSERT_EQ(w.Read(buffer.data(), 1000, &got), CWaveFile::kOk);
  EXPECT_EQ(got, 600u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 600), data);
  // At the end of the data a read succeeds with a count of 0. The bytes appended to the file are
  // not part of the data and must not turn up here.
  ASSERT_EQ(w.Read(buffer.data(), 1000, &got), CWaveFile::kOk);
  EXPECT_EQ(got, 0u);

  // Goes back to the first data byte, not to the start of the file: the next 100 bytes are samples
  // again, not headers.
  ASSERT_EQ(w.Rewind(), CWaveFile::kOk);
  ASSERT_EQ(w.Read(buffer.data(), 100, &got), CWaveFile::kOk);
  EXPECT_EQ(got, 100u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 100), data.substr(0, 100));

  // The same from memory.
  const std::string file = vorn_test::ReadFile(dir / "a.wav");
  CWaveFile m;
  ASSERT_EQ(m.OpenMemory(file.data(), static_cast<uint32_t>(file.size())), CWaveFile::kOk);
  EXPECT_EQ(ReadAll(m), data);
}

// Each bad file is the good one with a single thing broken, by cutting it or joining its chunks
// anew. A RIFF chunk starts with an 8-byte header, hence the offsets of 8: fmt.substr(8, 14) is
// the first 14 bytes of the format itself.
TEST(WaveFile, FailuresGiveTheirCodes) {
  const std::string data = Bytes(100);
  const std::string good = WavFile(LayoutOf(1, 1, 22050, 16), data);
  const std::string fmt = vorn_test::FmtChunk(LayoutOf(1, 1, 22050, 16));
  const std::string dataChunk = vorn_test::RiffChunk("data", data);
  WavLayout adpcm = LayoutOf(2, 1, 22050, 4);
  adpcm.extra = {1, 2};
  std::string adpcmNoExtraSize = vorn_test::RiffChunk("fmt ", vorn_test::FmtChunk(LayoutOf(1, 1, 22050, 16)).substr(8));
  adpcmNoExtraSize[8] = 2;  // a non-PCM tag in a 16-byte "fmt " chunk
  std::string adpcmExtraTooLong = vorn_test::FmtChunk(adpcm);
  adpcmExtraTooLong[8 + 16] = 9;  // extra-size 9, 2 bytes there
  // The data chunk still states 100 bytes, but only 90 follow.
  std::string truncated = good.substr(0, good.size() - 10);

  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"empty file", ""},
      {"not RIFF", "RIFX" + good.substr(4)},
      {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
      {"no fmt", vorn_test::RiffChunk("RIFF", "WAVE" + dataChunk)},
      {"fmt shorter than 16", vorn_test::RiffChunk("RIFF", "WAVE" + vorn_test::RiffChunk("fmt ", fmt.substr(8, 14)) + dataChunk)},
      {"non-PCM without extra-size", vorn_test::RiffChunk("RIFF", "WAVE" + adpcmNoExtraSize + dataChunk)},
      {"extra bytes missing", vorn_test::RiffChunk("RIFF", "WAVE" + adpcmExtraTooLong + dataChunk)},
      {"no data", vorn_test::RiffChunk("RIFF", "WAVE" + fmt)},
      {"data cut short", truncated},
      {"header cut short", good.substr(0, 20)},
  };
  vorn_test::ScratchDir dir("wave-bad");
  for (const Case& c : cases) {
    ASSERT_TRUE(vorn_test::WriteFile(dir / "bad.wav", c.file));
    CWaveFile w;
    EXPECT_EQ(w.Open((dir / "bad.wav").c_str()), CWaveFile::kFail) << c.what;
    uint32_t got;
    unsigned char b[4];
    EXPECT_EQ(w.Read(b, 4, &got), CWaveFile::kNotOpen) << c.what;  // Open closed it again
  }

  // One reader goes through its states in order: never opened, failed to open, open, closed. A
  // null path is told apart from a file that is missing.
  CWaveFile w;
  EXPECT_EQ(w.Open(nullptr), CWaveFile::kInvalidArgument);
  EXPECT_EQ(w.Open((dir / "missing.wav").c_str()), CWaveFile::kFail);
  EXPECT_EQ(w.Rewind(), CWaveFile::kNotOpen);
  uint32_t got;
  unsigned char b[4];
  EXPECT_EQ(w.Read(b, 4, &got), CWaveFile::kNotOpen);

  ASSERT_TRUE(vorn_test::WriteFile(dir / "good.wav", good));
  ASSERT_EQ(w.Open((dir / "good.wav").c_str()), CWaveFile::kOk);
  // Tried on an open reader, so that kNotOpen cannot be the answer and the null pointers alone
  // decide.
  EXPECT_EQ(w.Read(nullptr, 4, &got), CWaveFile::kInvalidArgument);
  EXPECT_EQ(w.Read(b, 4, nullptr), CWaveFile::kInvalidArgument);
  EXPECT_EQ(w.Close(), CWaveFile::kOk);
  EXPECT_EQ(w.Rewind(), CWaveFile::kNotOpen);
  EXPECT_EQ(w.Read(b, 4, &got), CWaveFile::kNotOpen);
}

// The failed read reports 0 bytes but still moves the position on by the 400 asked for. Of the 600
// bytes 200 are left, which is what the next request for 400 gets. A caller that repeats a failed
// read therefore does not get the same bytes again.
TEST(WaveFile, AFailedReadStillCountsTheBytesAskedFor) {
  vorn_test::ScratchDir dir("wave-io");
  ASSERT_TRUE(vorn_test::WriteFile(dir / "a.wav", WavFile(LayoutOf(1, 1, 8000, 8), Bytes(600))));
  CWaveFile w;
  ASSERT_EQ(w.Open((dir / "a.wav").c_str()), CWaveFile::kOk);
  unsigned char b[400];
  uint32_t got = 7;
  Vorn2DEngine::platform::ArmFault("RiffFile.Read", 1);
  EXPECT_EQ(w.Read(b, 400, &got), CWaveFile::kFail);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(w.Read(b, 400, &got), CWaveFile::kOk);
  EXPECT_EQ(got, 200u);
}

}  // namespace
