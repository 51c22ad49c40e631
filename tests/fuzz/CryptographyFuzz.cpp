// Cryptography: the bytes as a PEM public and private key for the RSA calls,
// and as the data that a fixed key pair and a fixed AES key encrypt and
// decrypt. What one key encrypts, the other must give back; so must AES.

#include "FuzzSupport.h"

#include "OS.h"

#include <cstring>

namespace
{
    // A 1024-bit pair for this harness alone: fast, and secret to nothing.
    const char kPrivateKey[] =
        "-----BEGIN RSA PRIVATE KEY-----\n"
        "MIICXQIBAAKBgQC/Yyb3BG7oZh0l4VTWaja3e5IoWzFDJSv0KeN9Isx7ozdHwcFy\n"
        "2aNnm63vygz2TlwtEHpSWmGsN2ekGPxGPjdwdZLk2hNK1vCgcWvCyhd2k+T8FScc\n"
        "/k53wsk6ijkGXdIeok66HwPDYKBSA9rI4IU7Vc35XvEbN1c0OoJryp/OgQIDAQAB\n"
        "AoGBALAbu9IXKTr+I5oks10tlTXXJlGuQDFJ9h0RonwWVlT6hjaoSqq1K5B+B1qb\n"
        "8LuAtX7eJ8C53CCNRvgP6at1OqrNBxOodNq47BCfHEuSL7dK5xCtnMfIlsL5g++7\n"
        "SkYy4QfALgS1fyF7NBPTNUJGm80DVW7D7+nNJWvoGkfBQtvBAkEA/KizZaDt9FPk\n"
        "Xew/jacGy4j0JUeOfAMbZk9B+D6Dfv4f+zyzR7YWwGvlCV1Da8vd5zML42/Dje6M\n"
        "Dmy+IglmGQJBAMHrCPixF3u0KCE/j87YyHoVMwJP3gWqL2Z8mys558AB/v7eSKiv\n"
        "PlZGMyNQobdP7D+7uHWw2sRL106z3AIjqKkCQG7+0ekIvODEZiPY4MajJPoPjWo/\n"
        "OFpEpynYEdwz4mLM01H1BbGwTeh0vebSQQc/RZoHM+bTt65HqOHBZfnf9SkCQQCb\n"
        "NCcxDGQUMSPxQHM0BZOnCnKSBiRX+lcHuvFiTm0q4y4ZBQW4ZNIKsRLaz/0uv3wB\n"
        "ophHMe5WL7E6n3+WAr5JAkApw6bKu/zT0bkJL/hA77hGjUlkkuTT71xia3V2pUOF\n"
        "rWgDon78rEXyF/mHowz3odKEeQ7e5XZeMa8cqAar/tad\n"
        "-----END RSA PRIVATE KEY-----\n";
    const char kPublicKey[] =
        "-----BEGIN PUBLIC KEY-----\n"
        "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQC/Yyb3BG7oZh0l4VTWaja3e5Io\n"
        "WzFDJSv0KeN9Isx7ozdHwcFy2aNnm63vygz2TlwtEHpSWmGsN2ekGPxGPjdwdZLk\n"
        "2hNK1vCgcWvCyhd2k+T8FScc/k53wsk6ijkGXdIeok66HwPDYKBSA9rI4IU7Vc35\n"
        "XvEbN1c0OoJryp/OgQIDAQAB\n"
        "-----END PUBLIC KEY-----\n";
    // RSA_size less the eleven bytes of PKCS #1 padding.
    constexpr unsigned kLargestRsaMessage = 128 - 11;
    const unsigned char kAesKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                       17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
    const unsigned char kAesIv[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                      0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};

    // The caller owns a result's buffer: it outlives the holder.
    class Taken
    {
    public:
        explicit Taken(Kv::Ptr<iMemHolder> holder) : holder_(std::move(holder)) {}
        ~Taken()
        {
            if (holder_)
                delete[] holder_->getBuffer();
        }
        Taken(const Taken&) = delete;
        Taken& operator=(const Taken&) = delete;

        explicit operator bool() const { return bool(holder_); }
        const iMemHolder* operator->() const { return holder_.get(); }
        bool holds(const void* bytes, size_t size) const
        {
            return holder_ && holder_->getUsed() == size && holder_->getUsed() <= holder_->getSize() &&
                   (size == 0 || std::memcmp(holder_->getBuffer(), bytes, size) == 0);
        }

    private:
        Kv::Ptr<iMemHolder> holder_;
    };

    void asKey(iCryptography& crypto, const char* key, unsigned keyLength)
    {
        char message[] = "a message";
        unsigned char signature[128] = {};
        const Taken encrypted(crypto.encryptRSAPublic(key, keyLength, message, sizeof message));
        expect(!encrypted || encrypted->getUsed() <= encrypted->getSize(), "the result fits its buffer");
        const Taken recovered(crypto.decryptRSAPublic(key, keyLength, signature, sizeof signature));
        expect(!recovered || recovered->getUsed() <= recovered->getSize(), "the result fits its buffer");
        const Taken signedMessage(crypto.encryptRSAPrivate(key, keyLength, message, sizeof message));
        expect(!signedMessage || signedMessage->getUsed() <= signedMessage->getSize(), "the result fits its buffer");
    }

    void asData(iCryptography& crypto, const uint8_t* data, unsigned size)
    {
        void* bytes = const_cast<uint8_t*>(data);
        const Taken signedData(crypto.encryptRSAPrivate(kPrivateKey, sizeof kPrivateKey - 1, bytes, size));
        expect(bool(signedData) == (size <= kLargestRsaMessage), "a fixed key signs what fits");
        if (signedData) {
            void* signature = signedData->getBuffer();
            const Taken recovered(
                crypto.decryptRSAPublic(kPublicKey, sizeof kPublicKey - 1, signature, signedData->getUsed()));
            expect(recovered.holds(data, size), "the public key recovers what the private key signed");
        }
        const Taken encrypted(crypto.encryptRSAPublic(kPublicKey, sizeof kPublicKey - 1, bytes, size));
        expect(bool(encrypted) == (size <= kLargestRsaMessage), "a fixed key encrypts what fits");
        const Taken recovered(crypto.decryptRSAPublic(kPublicKey, sizeof kPublicKey - 1, bytes, size));
        expect(!recovered || recovered->getUsed() <= kLargestRsaMessage, "a recovered message fits the key");

        const Taken decrypted(crypto.aes_decrypt(kAesKey, sizeof kAesKey, kAesIv, sizeof kAesIv, bytes, size));
        expect(decrypted && decrypted->getUsed() <= size, "AES decrypts to no more than it was given");
        const Taken sealed(crypto.aes_encrypt_WithKey(kAesKey, kAesIv, bytes, size));
        expect(sealed && sealed->getUsed() == (size / 16 + 1) * 16, "AES pads to the next whole block");
        void* cipherText = sealed->getBuffer();
        const Taken opened(crypto.aes_decrypt(kAesKey, sizeof kAesKey, kAesIv, sizeof kAesIv, cipherText, sealed->getUsed()));
        expect(opened.holds(data, size), "AES gives back what it encrypted");
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    iCryptography& crypto = *OS()->cryptography();
    asKey(crypto, reinterpret_cast<const char*>(data), unsigned(size));
    asData(crypto, data, unsigned(size));
    return 0;
}
