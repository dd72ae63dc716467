// Timer channel 2 and the speaker gate, as port writes leave them.
#include "dos/speaker.h"

namespace dos {

namespace {

constexpr uint8_t kGateAndData = 0x03;

}  // namespace

void SpeakerModel::write(uint16_t port, uint8_t value, int64_t at_ns) {
  switch (port) {
    case kPortTimerControl:
      write_control(value);
      break;
    case kPortTimer2Data:
      write_count(value);
      break;
    case kPortSpeakerControl:
      port61_ = value;
      break;
    default:
      return;  // nothing else is wired
  }
  notify(at_ns);
}

// Control word: bits 7-6 the channel, 5-4 the access (0 latches the count), 3-1 the mode, 0 BCD.
// Only channel 2 reaches the speaker; a read-back command (channel bits 11) is not modelled.
void SpeakerModel::write_control(uint8_t value) {
  if ((value >> 6) != 2) return;
  const uint8_t access = (value >> 4) & 0x03;
  if (access == 0) {
    latched_ = true;
    latch_ = count_;
    return;
  }
  access_ = access;
  mode_ = (value >> 1) & 0x07;
  if (mode_ > 5) mode_ -= 4;  // 6 and 7 are aliases of 2 and 3
  // A new control word stops the channel until a new count is written.
  loaded_ = false;
  expect_high_ = false;
  read_high_ = false;
  latched_ = false;
}

void SpeakerModel::write_count(uint8_t value) {
  switch (access_) {
    case 1:
      count_ = value;
      loaded_ = true;
      break;
    case 2:
      count_ = static_cast<uint16_t>(value << 8);
      loaded_ = true;
      break;
    default:
      if (!expect_high_) {
        low_byte_ = value;
        expect_high_ = true;
      } else {
        count_ = static_cast<uint16_t>(low_byte_ | (value << 8));
        expect_high_ = false;
        loaded_ = true;
      }
      break;
  }
}

uint8_t SpeakerModel::read(uint16_t port) {
  if (port == kPortSpeakerControl) return port61_;
  if (port != kPortTimer2Data) return 0xFF;
  const uint16_t value = latched_ ? latch_ : count_;
  if (access_ == 3 && !read_high_) {
    read_high_ = true;
    return static_cast<uint8_t>(value & 0xFF);
  }
  read_high_ = false;
  latched_ = false;
  return static_cast<uint8_t>(access_ == 2 || access_ == 3 ? value >> 8 : value & 0xFF);
}

bool SpeakerModel::sounding() const {
  return (port61_ & kGateAndData) == kGateAndData && loaded_ && (mode_ == 2 || mode_ == 3);
}

double SpeakerModel::frequency_hz() const {
  return sounding() ? static_cast<double>(kTimerClockHz) / divisor() : 0.0;
}

void SpeakerModel::notify(int64_t at_ns) {
  const bool on = sounding();
  const double hz = frequency_hz();
  if (on == heard_on_ && hz == heard_hz_) return;
  heard_on_ = on;
  heard_hz_ = hz;
  if (!sink_) return;
  if (on) {
    sink_->tone_on(hz, at_ns);
  } else {
    sink_->tone_off(at_ns);
  }
}

void SpeakerModel::waited(int64_t from_ns, int64_t to_ns) {
  if (sink_) sink_->waited(from_ns, to_ns);
}

}  // namespace dos
