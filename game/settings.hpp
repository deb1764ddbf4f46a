// The strategy's settings: values chosen by the vendor, the same for every
// run. Each can be set at build time (cmake -DDIDIRED_EXCLUDED_SITE_KEY=...),
// for every target that links the game library (Didired, didired_odds).
#pragma once

#ifndef DIDIRED_EXCLUDED_SITE_KEY
#define DIDIRED_EXCLUDED_SITE_KEY "quorvex"
#endif
#ifndef DIDIRED_EXCLUDED_SITE_NAME
#define DIDIRED_EXCLUDED_SITE_NAME "Quorvex Casino"
#endif
#ifndef DIDIRED_SENDER_ADDRESS
#define DIDIRED_SENDER_ADDRESS "support@didired.example"
#endif

namespace didired::settings {

// The casino site the strategy does not serve: the host's key for it, and
// the name shown to the user when a run there is refused.
inline constexpr const char* excluded_site_key = DIDIRED_EXCLUDED_SITE_KEY;
inline constexpr const char* excluded_site_name = DIDIRED_EXCLUDED_SITE_NAME;

// The sender of the report e-mail: the vendor's support mailbox.
inline constexpr const char* sender_address = DIDIRED_SENDER_ADDRESS;

}  // namespace didired::settings
