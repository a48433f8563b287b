#pragma once

#include <any>
#include <string>
#include <string_view>

#include "domain/core/Object.h"
#include "serialization/Memento.h"

namespace mw::presentation {

// Secrets at rest (passwords of protected PDF images) are sealed with a random 256-bit key
// of the user, kept in the application data folder with mode 0600 and created on first use,
// through AES-256-GCM. Only the user who sealed a secret (on that machine) can open it.
//
// Sealed text is "mwsecret1:" followed by base64 of nonce, cipher text and tag. The nonce is
// derived from the secret under a key of its own, so one secret always seals to the same
// text for one user and saving an unchanged project writes unchanged files.

/// The prefix that tells sealed text from plain text.
inline constexpr std::string_view kUserSecretPrefix = "mwsecret1:";

/// The key file: "user-secret.key" in the application data folder.
std::string GetUserSecretKeyFile();

/// Seals a secret with the key in `keyFile`, creating the key when the file does not exist.
/// An empty secret stays empty. When no key can be had, logs an error and gives "" rather
/// than the secret in clear.
std::string ProtectUserSecret(const std::string& secret, const std::string& keyFile);
std::string ProtectUserSecret(const std::string& secret);

/// Opens sealed text with the key in `keyFile`; text without the prefix is plain text and
/// comes back as it is. Sealed text that does not open (another user's key, a changed byte,
/// no key) gives "". Never creates a key.
std::string UnprotectUserSecret(const std::string& stored, const std::string& keyFile);
std::string UnprotectUserSecret(const std::string& stored);

/// Whether the stored text has the sealed form.
bool IsProtectedUserSecret(std::string_view stored);

/// A string property holding a secret: stored sealed, read back from sealed or plain text,
/// hidden in the change log and the value printer, and empty to generic reads (reports,
/// criteria, cell texts and exports read properties through them). Typed Get and Set and
/// generic writes work as for any value property.
template <serialization::PropertyName Name>
class SecretProperty : public domain::ValueProperty<std::string, Name> {
    using Base = domain::ValueProperty<std::string, Name>;

public:
    explicit SecretProperty(serialization::StateObject* owner, const std::string& initial = {}) : Base(owner, initial)
    {
        this->SetSensitive(true);
    }

    void Store(serialization::Memento& memento) const override
    {
        memento.Set(Base::kFieldId, ProtectUserSecret(this->GetStored()));
    }

    bool Restore(const serialization::Memento& memento, const serialization::Property::IdType& id) override
    {
        std::string stored;
        if (!memento.Get(id.empty() ? Base::kFieldId : id, stored)) {
            return false;
        }
        this->Assign(UnprotectUserSecret(stored));
        return true;
    }

    std::any GetValue() const override { return {}; }
};

}  // namespace mw::presentation
