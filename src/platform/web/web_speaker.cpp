/*
 * Sends each tone change to the page with the current page time; a stop goes as 0 hertz.
 */
#include "platform/web/web_speaker.h"

#include "platform/web/page_bridge.h"

namespace astrion {

void WebSpeaker::StartTone(std::uint16_t hertz) { page::SetTone(hertz, page::NowMs()); }

void WebSpeaker::StopTone() { page::SetTone(0, page::NowMs()); }

}  // namespace astrion
