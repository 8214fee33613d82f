// Where a room's broker is: its URL as the player gives it, and the
// brokers tried when none is given.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace astrion {

struct BrokerAddress {
  bool tls = false;
  std::string host;
  int port = 0;
  std::string url;  // as given, for messages
};

// "mqtt://HOST[:PORT]" (1883) or "mqtts://HOST[:PORT]" (8883); an IPv6
// address in brackets.
std::optional<BrokerAddress> ParseBrokerUrl(std::string_view url);

// Well-known public brokers that offer TLS, tried in this order.
inline constexpr std::string_view kDefaultBrokers[] = {
    "mqtts://broker.hivemq.com:8883",
    "mqtts://broker.emqx.io:8883",
    "mqtts://test.mosquitto.org:8886",
};

}  // namespace astrion
