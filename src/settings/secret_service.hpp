#pragma once
// The desktop's Secret Service (GNOME Keyring, KWallet) reached through libsecret.
#include "settings/credential_store.hpp"

namespace settings {
CredentialStore& secret_service_store();
}
