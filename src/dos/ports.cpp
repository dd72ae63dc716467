// Port input and output: the timer's channel 2 and the speaker gate are modelled; the sink of the
// configured speaker output hears what they do.
#include "dos/machine_impl.h"

namespace dos {

void ServicesState::ensure_speaker(std::string_view setting) {
  if (speaker_attached) return;
  speaker.attach(make_speaker_sink(setting));
  speaker_attached = true;
}

uint8_t Machine::port_read(uint16_t port) {
  return impl_->services.speaker.read(port);
}

void Machine::port_write(uint16_t port, uint8_t value) {
  ServicesState& s = impl_->services;
  s.ensure_speaker(impl_->config.speaker);
  s.speaker.write(port, value, s.monotonic_ns());
}

}  // namespace dos
