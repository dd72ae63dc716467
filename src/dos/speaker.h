// Internal to the DOS machine: a model of the programmable interval timer's channel 2 and of the
// speaker gate (port 0x61), and the narrow interface through which the tones it makes leave the
// machine. DOS programs sound the speaker by programming these ports; Linux has no such ports, so
// the model keeps their state and tells a sink when the speaker starts and stops sounding.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

namespace dos {

/// Input clock of the interval timer, in Hz.
inline constexpr uint32_t kTimerClockHz = 1193180;

inline constexpr uint16_t kPortTimer2Data = 0x42;
inline constexpr uint16_t kPortTimerControl = 0x43;
inline constexpr uint16_t kPortSpeakerControl = 0x61;

/// Where the speaker's tones go. Times are nanoseconds of the monotonic clock since the machine
/// started; the calls come in order of time.
class SpeakerSink {
 public:
  virtual ~SpeakerSink() = default;
  /// From `at_ns` on the speaker sounds a square wave of `frequency_hz`. Also called while a tone
  /// sounds, when its frequency changes.
  virtual void tone_on(double frequency_hz, int64_t at_ns) = 0;
  /// From `at_ns` on the speaker is silent.
  virtual void tone_off(int64_t at_ns) = 0;
  /// The machine waited from `from_ns` to `to_ns` (the length of a tone, or a pause). A recorder
  /// keeps silent waits as pauses; silent time outside waits is the caller's own work.
  virtual void waited(int64_t from_ns, int64_t to_ns) {
    (void)from_ns;
    (void)to_ns;
  }
};

/// The sink for the machine's speaker setting: "off" and "auto" are silent for now (no device
/// output yet); any other text is the host path of a WAV file to record into. A WAV file that
/// cannot be created gives the silent sink.
std::unique_ptr<SpeakerSink> make_speaker_sink(std::string_view setting);

/// Records every tone and every pause into a WAV file: mono, 16-bit PCM, 44100 Hz, square waves.
/// Null when the file cannot be created.
std::unique_ptr<SpeakerSink> make_wav_recorder(std::string_view host_path);

/// Timer channel 2 and the speaker gate. Port 0x43 takes control words (channel 2 only; others are
/// ignored), port 0x42 the channel's count (low byte, high byte or both, as the control word
/// chose), port 0x61 bit 0 the gate and bit 1 the speaker data. The speaker sounds while both bits
/// are set and the channel holds a count in a periodic mode (2 or 3): 1193180 / count Hz, a count
/// of 0 meaning 65536.
class SpeakerModel {
 public:
  void write(uint16_t port, uint8_t value, int64_t at_ns);
  /// Port 0x61 gives the last value written (initially 0); port 0x42 the count the channel was
  /// loaded with (or latched), in the order the access mode says; other ports 0xFF.
  uint8_t read(uint16_t port);

  bool sounding() const;
  /// The frequency the speaker sounds at, 0 while silent.
  double frequency_hz() const;
  /// The count loaded into channel 2 (1 to 65536), 0 before any.
  uint32_t divisor() const { return loaded_ ? (count_ == 0 ? 65536u : count_) : 0u; }

  /// Sends the tones from now on to `sink` (null: nowhere).
  void attach(std::unique_ptr<SpeakerSink> sink) { sink_ = std::move(sink); }
  /// Tells the sink that the machine waited.
  void waited(int64_t from_ns, int64_t to_ns);

 private:
  void write_control(uint8_t value);
  void write_count(uint8_t value);
  void notify(int64_t at_ns);

  uint8_t access_ = 3;        // 1 low byte, 2 high byte, 3 low then high
  uint8_t mode_ = 3;          // counting mode 0..5
  bool expect_high_ = false;  // lo/hi access: the next data byte is the high byte
  uint8_t low_byte_ = 0;
  uint16_t count_ = 0;
  bool loaded_ = false;
  bool latched_ = false;
  uint16_t latch_ = 0;
  bool read_high_ = false;  // lo/hi access: the next read gives the high byte
  uint8_t port61_ = 0;
  bool heard_on_ = false;  // what the sink was last told
  double heard_hz_ = 0;
  std::unique_ptr<SpeakerSink> sink_;
};

}  // namespace dos
