// Records the speaker into a WAV file: every tone as a square wave and every wait while silent as
// silence, so the lengths and frequencies can be measured afterwards. Silent time outside waits
// (the work between two calls) is left out; a tone is recorded for all the time it sounds.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "dos/speaker.h"
#include "dos/unique_fd.h"

namespace dos {

namespace {

constexpr int64_t kSampleRate = 44100;
constexpr int16_t kAmplitude = 12000;
constexpr int64_t kHeaderBytes = 44;
// RIFF sizes are 32-bit; stop well before they overflow.
constexpr int64_t kMaxDataBytes = 0x7FFF0000;

void put_le(unsigned char* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<unsigned char>(value >> (8 * i));
}

bool write_all(int fd, const void* data, size_t size, off_t offset) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, p, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

/// Index of the sample that time `ns` falls in.
int64_t sample_at(int64_t ns) {
  return ns / 1000000000 * kSampleRate + ns % 1000000000 * kSampleRate / 1000000000;
}

class WavRecorder final : public SpeakerSink {
 public:
  explicit WavRecorder(UniqueFd fd) : fd_(std::move(fd)) { write_header(); }

  void tone_on(double frequency_hz, int64_t at_ns) override {
    if (on_) {
      fill_to(at_ns);
    } else {
      cursor_ns_ = at_ns;  // the silence before the tone was not a wait
      phase_ = 0;
    }
    on_ = true;
    hz_ = frequency_hz;
  }

  void tone_off(int64_t at_ns) override {
    fill_to(at_ns);
    on_ = false;
  }

  void waited(int64_t from_ns, int64_t to_ns) override {
    if (!on_ && from_ns > cursor_ns_) cursor_ns_ = from_ns;
    fill_to(to_ns);
  }

 private:
  void fill_to(int64_t at_ns) {
    if (at_ns <= cursor_ns_) return;
    emit(sample_at(at_ns) - sample_at(cursor_ns_));
    cursor_ns_ = at_ns;
    write_header();
  }

  void emit(int64_t samples) {
    int16_t block[2048];
    // A tone above half the sample rate cannot be sampled (and is not heard): silence.
    const bool tone = on_ && hz_ < kSampleRate / 2.0;
    const double step = hz_ / kSampleRate;
    while (samples > 0 && !failed_) {
      const int64_t room = (kMaxDataBytes - data_bytes_) / 2;
      const int64_t n = std::min<int64_t>({samples, 2048, room});
      if (n <= 0) return;
      for (int64_t i = 0; i < n; ++i) {
        block[i] = tone ? (phase_ < 0.5 ? kAmplitude : static_cast<int16_t>(-kAmplitude)) : 0;
        if (tone) phase_ = std::fmod(phase_ + step, 1.0);
      }
      const size_t bytes = static_cast<size_t>(n) * 2;
      failed_ = !write_all(fd_.get(), block, bytes, kHeaderBytes + data_bytes_);
      data_bytes_ += static_cast<int64_t>(bytes);
      samples -= n;
    }
  }

  // Rewritten after every change, so the file is a complete WAV whenever the process ends.
  void write_header() {
    unsigned char h[kHeaderBytes] = {};
    std::memcpy(h, "RIFF", 4);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    std::memcpy(h + 36, "data", 4);
    put_le(h + 4, static_cast<uint32_t>(36 + data_bytes_), 4);
    put_le(h + 16, 16, 4);  // fmt chunk size
    put_le(h + 20, 1, 2);   // PCM
    put_le(h + 22, 1, 2);   // mono
    put_le(h + 24, kSampleRate, 4);
    put_le(h + 28, kSampleRate * 2, 4);  // bytes per second
    put_le(h + 32, 2, 2);                // bytes per frame
    put_le(h + 34, 16, 2);               // bits per sample
    put_le(h + 40, static_cast<uint32_t>(data_bytes_), 4);
    if (!failed_) failed_ = !write_all(fd_.get(), h, sizeof h, 0);
  }

  UniqueFd fd_;
  bool on_ = false;
  double hz_ = 0;
  double phase_ = 0;
  int64_t cursor_ns_ = 0;
  int64_t data_bytes_ = 0;
  bool failed_ = false;
};

}  // namespace

std::unique_ptr<SpeakerSink> make_wav_recorder(std::string_view host_path) {
  const std::string path(host_path);
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) return nullptr;
  return std::make_unique<WavRecorder>(std::move(fd));
}

}  // namespace dos
