/*
 * Turns a typed password into a libsodium hash string and checks a typed password against such a
 * string. Both ways start the library first and hold the UTF-8 password in a buffer that is wiped
 * on every exit, exceptions included.
 */
#include "access/PasswordHash.h"

#include <QByteArray>

#include <sodium.h>

#include <stdexcept>

namespace {

void ensureSodium()
{
    // Runs once; a failure is remembered, so later calls throw too. sodium_init returns 1 when
    // already started, hence the test for not negative.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The password library could not be started.");
}

// The typed password in UTF-8, wiped when it goes.
class SecretBytes {
public:
    explicit SecretBytes(const QString& s)
        : m_bytes(s.toUtf8())
    { }
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return (unsigned long long)m_bytes.size(); }

private:
    QByteArray m_bytes;
};

} // namespace

QString HashPassword(const QString& plain)
{
    ensureSodium();
    SecretBytes secret(plain);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Not enough memory to protect the password.");
    return QString::fromLatin1(out);
}

bool VerifyPassword(const QString& plain, const QString& hash)
{
    // The constant counts the closing null, so 127 characters are the longest hash that gets past
    // here.
    if (hash.isEmpty() || hash.size() >= int(crypto_pwhash_STRBYTES))
        return false;
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    if (QString::fromLatin1(h) != hash) // not ASCII: no hash string of ours
        return false;
    SecretBytes secret(plain);
    return crypto_pwhash_str_verify(h.constData(), secret.data(), secret.size()) == 0;
}
