/*
 * Splits a broker URL from the outside in: scheme, one trailing slash, host, then port. The scheme
 * fixes TLS and a default port, which an explicit port overwrites at the end. A part that fails
 * its check gives nullopt, so the caller never sees a half-filled address.
 */
#include "platform/host/broker_address.h"

#include <charconv>

namespace astrion {

std::optional<BrokerAddress> ParseBrokerUrl(std::string_view url) {
  BrokerAddress broker;
  broker.url = std::string(url);
  std::string_view rest;
  if (url.starts_with("mqtt://")) {
    rest = url.substr(7);
    broker.port = 1883;
  } else if (url.starts_with("mqtts://")) {
    rest = url.substr(8);
    broker.tls = true;
    broker.port = 8883;
  } else {
    return std::nullopt;
  }
  if (rest.ends_with('/')) rest.remove_suffix(1);
  std::string_view host = rest;
  std::string_view port;
  if (rest.starts_with('[')) {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = rest.substr(1, close - 1);
    // After the bracket comes either nothing or a colon with a port: "[::1]:1884" gives host "::1"
    // and port 1884, "[::1]x" is refused.
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
      if (port.empty()) return std::nullopt;
    }
  } else if (const std::size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
    if (port.empty()) return std::nullopt;
  }
  if (host.empty() || host.find_first_of("/@ ") != std::string_view::npos) return std::nullopt;
  if (!port.empty()) {
    int value = 0;
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
    // from_chars stops at the first non-digit without an error, so "1883x" is caught only by
    // comparing `end`.
    if (error != std::errc{} || end != port.data() + port.size() || value < 1 || value > 65535) {
      return std::nullopt;
    }
    broker.port = value;
  }
  broker.host = std::string(host);
  return broker;
}

}  // namespace astrion
