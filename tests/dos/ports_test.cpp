// Ports: the model of timer channel 2 and the speaker gate, what its sink hears, and the WAV
// recording of tones and pauses.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "dos/machine.h"
#include "dos/speaker.h"
#include "support/dos_fixture.h"
#include "support/temp_dir.h"

namespace {

using testing_support::DosFixture;
using testing_support::ScopedTempDir;

/// Writes down what the model tells it, one line per call.
class RecordingSink : public dos::SpeakerSink {
 public:
  explicit RecordingSink(std::string* log) : log_(log) {}
  void tone_on(double hz, int64_t at) override {
    *log_ +=
        "on " + std::to_string(static_cast<int>(hz * 10 + 0.5)) + " @" + std::to_string(at) + "\n";
  }
  void tone_off(int64_t at) override { *log_ += "off @" + std::to_string(at) + "\n"; }
  void waited(int64_t from, int64_t to) override {
    *log_ += "wait " + std::to_string(from) + ".." + std::to_string(to) + "\n";
  }

 private:
  std::string* log_;
};

/// Programs channel 2 as a tone program does: square wave, low then high byte.
void program(dos::SpeakerModel& m, uint16_t divisor, int64_t at) {
  m.write(0x43, 0xB6, at);
  m.write(0x42, static_cast<uint8_t>(divisor & 0xFF), at);
  m.write(0x42, static_cast<uint8_t>(divisor >> 8), at);
}

TEST(SpeakerModelTest, SoundsWhileGateAndDataAreOpen) {
  std::string log;
  dos::SpeakerModel m;
  m.attach(std::make_unique<RecordingSink>(&log));
  EXPECT_EQ(m.read(0x61), 0);
  program(m, 2711, 1);  // 440 Hz
  EXPECT_FALSE(m.sounding());
  const uint8_t kept = m.read(0x61);
  m.write(0x61, kept | 3, 2);
  EXPECT_TRUE(m.sounding());
  EXPECT_EQ(m.divisor(), 2711u);
  EXPECT_NEAR(m.frequency_hz(), 440.12, 0.01);
  EXPECT_EQ(m.read(0x61), 3);
  m.write(0x61, kept, 502);
  EXPECT_FALSE(m.sounding());
  EXPECT_EQ(m.frequency_hz(), 0.0);
  EXPECT_EQ(log, "on 4401 @2\noff @502\n");
}

TEST(SpeakerModelTest, WhatMakesNoSound) {
  struct Case {
    const char* what;
    uint8_t control;
    std::vector<uint8_t> counts;
    uint8_t port61;
  } const cases[] = {
      {"gate only", 0xB6, {0x97, 0x0A}, 0x01},
      {"data only", 0xB6, {0x97, 0x0A}, 0x02},
      {"low byte of two", 0xB6, {0x97}, 0x03},
      {"one-shot mode 0", 0xB0, {0x97, 0x0A}, 0x03},
  };
  for (const Case& c : cases) {
    std::string log;
    dos::SpeakerModel m;
    m.attach(std::make_unique<RecordingSink>(&log));
    m.write(0x43, c.control, 0);
    for (uint8_t b : c.counts) m.write(0x42, b, 0);
    m.write(0x61, c.port61, 0);
    EXPECT_FALSE(m.sounding()) << c.what;
    EXPECT_EQ(log, "") << c.what;
  }
}

TEST(SpeakerModelTest, CountsAndTheirReadBack) {
  std::string log;
  dos::SpeakerModel m;
  m.attach(std::make_unique<RecordingSink>(&log));
  m.write(0x61, 0x03, 0);
  program(m, 751, 10);  // 18 Hz asks for 66287, whose low 16 bits are 751
  EXPECT_NEAR(m.frequency_hz(), 1588.8, 0.1);
  EXPECT_EQ(m.read(0x42), 751 & 0xFF);
  EXPECT_EQ(m.read(0x42), 751 >> 8);
  program(m, 0, 20);  // 0 counts 65536
  EXPECT_EQ(m.divisor(), 65536u);
  m.write(0x43, 0x96, 30);  // low byte only, mode 3
  m.write(0x42, 100, 30);
  EXPECT_EQ(m.divisor(), 100u);
  m.write(0x43, 0xA6, 40);  // high byte only
  m.write(0x42, 1, 40);
  EXPECT_EQ(m.divisor(), 256u);
  // A new control word stops the tone until the count is written again.
  EXPECT_EQ(log,
            "on 15888 @10\noff @20\non 182 @20\noff @30\non 119318 @30\noff @40\non 46609 @40\n");
  m.write(0x43, 0x36, 50);  // a control word for channel 0 leaves channel 2 alone
  EXPECT_TRUE(m.sounding());
  m.waited(40, 90);
  EXPECT_EQ(log.substr(log.rfind("wait")), "wait 40..90\n");
}

TEST(SpeakerModelTest, OtherPortsAreUnwired) {
  dos::SpeakerModel m;
  m.write(0x60, 0x55, 0);
  EXPECT_EQ(m.read(0x60), 0xFF);
  EXPECT_EQ(m.read(0x61), 0);
}

/// A 16-bit mono WAV file's samples; empty when the header is not what the recorder writes.
std::vector<int16_t> wav_samples(const std::string& bytes) {
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 ||
      bytes.compare(8, 8, "WAVEfmt ") != 0 || bytes.compare(36, 4, "data") != 0) {
    return {};
  }
  uint32_t riff = 0, data = 0, rate = 0;
  uint16_t format = 0, channels = 0, bits = 0;
  std::memcpy(&riff, bytes.data() + 4, 4);
  std::memcpy(&format, bytes.data() + 20, 2);
  std::memcpy(&channels, bytes.data() + 22, 2);
  std::memcpy(&rate, bytes.data() + 24, 4);
  std::memcpy(&bits, bytes.data() + 34, 2);
  std::memcpy(&data, bytes.data() + 40, 4);
  if (format != 1 || channels != 1 || rate != 44100 || bits != 16 || data != bytes.size() - 44 ||
      riff != bytes.size() - 8) {
    return {};
  }
  std::vector<int16_t> out(data / 2);
  std::memcpy(out.data(), bytes.data() + 44, data);
  return out;
}

/// Sign changes of the samples in [from, to).
int crossings(const std::vector<int16_t>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to && i < s.size(); ++i) n += (s[i] > 0) != (s[i - 1] > 0);
  return n;
}

TEST(WavRecorderTest, RecordsTonesAndWaitedPauses) {
  ScopedTempDir dir;
  const std::string path = dir / "beep.wav";
  {
    auto rec = dos::make_wav_recorder(path);
    ASSERT_TRUE(rec);
    const int64_t ms = 1000000;
    rec->tone_on(440.0, 10 * ms);
    rec->waited(10 * ms, 510 * ms);
    rec->tone_off(510 * ms);
    rec->tone_on(1000.0, 700 * ms);  // the 190 ms between, outside any wait, are left out
    rec->tone_off(775 * ms);
    rec->waited(800 * ms, 1100 * ms);  // a pause of 300 ms
  }
  const std::vector<int16_t> s = wav_samples(dir.read("beep.wav"));
  ASSERT_EQ(s.size(), 22050u + 3307u + 13230u);  // 500 ms, 75 ms, 300 ms at 44100 Hz
  EXPECT_NEAR(crossings(s, 0, 22050), 440, 2);
  EXPECT_NEAR(crossings(s, 22050, 22050 + 3307), 150, 2);
  EXPECT_EQ(crossings(s, 22050 + 3307, s.size()), 0);
  for (size_t i = 22050 + 3307; i < s.size(); ++i) ASSERT_EQ(s[i], 0) << "sample " << i;
}

class PortsTest : public DosFixture {};

TEST_F(PortsTest, MachineRecordsABeepIntoTheConfiguredWav) {
  ScopedTempDir dir;
  dos::Config config;
  config.mounts = {{'C', c_drive.path()}};
  config.speaker = dir / "out.wav";
  remount(config);
  EXPECT_EQ(machine->port_read(0x61), 0);
  machine->port_write(0x43, 0xB6);
  machine->port_write(0x42, 2711 & 0xFF);
  machine->port_write(0x42, 2711 >> 8);
  const uint8_t kept = machine->port_read(0x61);
  machine->port_write(0x61, kept | 3);
  EXPECT_EQ(machine->port_read(0x61), 3);
  machine->wait_until_ms(machine->clock_ms() + 100);
  machine->port_write(0x61, kept);
  machine->wait_until_ms(machine->clock_ms() + 50);
  const std::vector<int16_t> s = wav_samples(dir.read("out.wav"));
  // The clock counts whole milliseconds: a wait of n ms lasts more than n - 1.
  ASSERT_GE(s.size(), 4366u + 2161u);  // 99 ms of tone, 49 ms of pause
  const size_t pause = s.size() - 2161;
  EXPECT_NEAR(crossings(s, 0, 4366) / 0.099, 880.2, 25);  // 440 Hz: two sign changes a period
  EXPECT_EQ(crossings(s, pause, s.size()), 0);
}

}  // namespace
