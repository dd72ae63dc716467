// The sinks the machine's speaker setting chooses between.
#include "dos/speaker.h"

namespace dos {

namespace {

/// Hears nothing: the tones are only modelled.
class SilentSink final : public SpeakerSink {
 public:
  void tone_on(double, int64_t) override {}
  void tone_off(int64_t) override {}
};

}  // namespace

std::unique_ptr<SpeakerSink> make_speaker_sink(std::string_view setting) {
  if (setting.empty() || setting == "off" || setting == "auto") {
    return std::make_unique<SilentSink>();
  }
  if (auto recorder = make_wav_recorder(setting)) return recorder;
  return std::make_unique<SilentSink>();
}

}  // namespace dos
