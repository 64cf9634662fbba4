/*
 * Stores and checks user passwords in two forms, told apart by passwordForm: a number whose
 * reversed base-36 digits are the password, and a salted PBKDF2 digest. encode writes only the
 * salted form while matches reads both, so a legacy record works until its password is next set.
 * The random source is one variable shared by all callers.
 */
#include "shell/Password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace password {
namespace {

// An upper-cased copy of a password that is wiped when it goes.
class FoldedText {
  public:
    // encode and matches must fold in the same way, or a right password would give another digest.
    // Bytes outside a to z stay as they are.
    explicit FoldedText(std::string_view text) : text_(text) {
        for (char& c : text_)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    ~FoldedText() {
        if (!text_.empty()) OPENSSL_cleanse(text_.data(), text_.size());
    }
    FoldedText(const FoldedText&) = delete;
    FoldedText& operator=(const FoldedText&) = delete;
    std::string_view view() const { return text_; }

  private:
    std::string text_;
};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

bool secureRandom(std::span<uint8_t> out) {
    // RAND_bytes can answer -1 as well as 0 on failure, so the result is compared with 1.
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

RandomSource randomSource = secureRandom;

}  // namespace

void setRandomSource(RandomSource source) {
    randomSource = source ? source : secureRandom;
}

bool pbkdf2Sha256(std::string_view text, std::span<const uint8_t> salt, int iterations,
                  std::span<uint8_t> out) {
    return PKCS5_PBKDF2_HMAC(text.data(), static_cast<int>(text.size()), salt.data(),
                             static_cast<int>(salt.size()), iterations, EVP_sha256(),
                             static_cast<int>(out.size()), out.data()) == 1;
}

std::string legacyText(uint32_t value) {
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string text;
    // The loop runs at least once, so 0 gives "0". For 46 the remainder 10 gives "A" and then 1
    // gives "1": "A1".
    do {
        text.push_back(kDigits[value % 36]);  // least significant first: the reversed form
        value /= 36;
    } while (value != 0);
    return text;
}

bool encode(TUser& user, std::string_view text) {
    std::array<uint8_t, sizeof user.passwordSalt> salt{};
    std::array<uint8_t, sizeof user.passwordHash> hash{};
    const FoldedText folded(text);
    // All that can fail works on local buffers, so the record changes only when both salt and
    // digest are ready.
    if (!randomSource(salt)) return false;
    if (!pbkdf2Sha256(folded.view(), salt, kIterations, hash)) return false;
    std::memcpy(user.passwordSalt, salt.data(), salt.size());
    std::memcpy(user.passwordHash, hash.data(), hash.size());
    user.passwordForm = kSaltedForm;
    user.password = 0;
    OPENSSL_cleanse(hash.data(), hash.size());
    return true;
}

bool matches(const TUser& user, std::string_view text) {
    if (user.passwordForm == kLegacyForm) return equalIgnoringCase(text, legacyText(user.password));
    if (user.passwordForm != kSaltedForm) return false;
    std::array<uint8_t, sizeof user.passwordHash> hash{};
    const FoldedText folded(text);
    // The iteration count is not kept in the record: changing kIterations makes every stored
    // digest fail.
    if (!pbkdf2Sha256(folded.view(), user.passwordSalt, kIterations, hash)) return false;
    // CRYPTO_memcmp takes equally long wherever the bytes differ, so timing does not show how much
    // matched.
    const bool same = CRYPTO_memcmp(hash.data(), user.passwordHash, hash.size()) == 0;
    OPENSSL_cleanse(hash.data(), hash.size());
    return same;
}

}  // namespace password

void wipe(std::string& text) {
    // A plain memset before the text is dropped could be optimized away; OPENSSL_cleanse is not.
    if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}
