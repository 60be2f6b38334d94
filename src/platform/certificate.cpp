/*
 * Creates a self-signed loopback certificate with OpenSSL and checks an existing one's expiry.
 * makeSelfSignedCertificate generates a P-256 key, fills and signs an X.509 v3 certificate,
 * encodes both as PEM through memory BIOs and writes them to disk. Each OpenSSL failure becomes an
 * Error naming the failed step. RAII wrappers free every OpenSSL object on all return paths.
 */
#include "platform/certificate.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

#include "platform/fs.hpp"

namespace corvane::platform {

namespace {

// The free function is a template argument, so each unique_ptr alias carries no per-object deleter
// state.
template <auto Free>
struct Deleter {
  template <typename T>
  void operator()(T* p) const {
    Free(p);
  }
};
using PKeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY_free>>;
using X509Ptr = std::unique_ptr<X509, Deleter<X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO_free_all>>;

// ERR_get_error reports the oldest queued error; the queue is then cleared so a later step cannot
// report a stale error.
Error opensslError(const char* step) {
  std::string text = std::string("certificate: ") + step;
  unsigned long code = ERR_get_error();
  if (code != 0) {
    char buf[256];
    ERR_error_string_n(code, buf, sizeof buf);
    text += ": ";
    text += buf;
  }
  ERR_clear_error();
  return Error{text};
}

bool addExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate serves as both issuer and subject, as a self-signed one must; the "hash"
  // subject key identifier is computed from it.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext) return false;
  // X509_add_ext stores its own copy, so the local extension is freed whether or not adding
  // succeeded.
  bool ok = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return ok;
}

template <typename Write>
Result<std::string> toPem(Write write) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || !write(bio.get())) return opensslError("PEM encoding");
  char* data = nullptr;
  // The data points into the BIO's buffer and is copied into the string before the BIO is freed.
  long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, size_t(n));
}

}  // namespace

Result<CertificateFiles> makeSelfSignedCertificate(const std::string& dir, std::chrono::seconds validFor) {
  PKeyPtr key(EVP_EC_gen("P-256"));
  if (!key) return opensslError("key generation");

  X509Ptr cert(X509_new());
  if (!cert) return opensslError("X509_new");
  X509_set_version(cert.get(), X509_VERSION_3);
  unsigned char serial[16];
  if (RAND_bytes(serial, sizeof serial) != 1) return opensslError("serial");
  // Clearing the top bit leaves a 127-bit random serial encoded as a non-negative ASN.1 integer.
  serial[0] &= 0x7f;  // keep the serial positive
  BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
  bool serialOk = bn && BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
  BN_free(bn);
  if (!serialOk) return opensslError("serial");
  // An hour of slack before now tolerates a clock that is a little behind.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  // Expiry is now plus validFor, in seconds.
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), long(validFor.count()));
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // The issuer name is set to the subject name, marking the certificate as self-issued.
  X509_set_issuer_name(cert.get(), name);
  X509_set_pubkey(cert.get(), key.get());
  if (!addExtension(cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !addExtension(cert.get(), NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") ||
      !addExtension(cert.get(), NID_subject_key_identifier, "hash"))
    return opensslError("extensions");
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return opensslError("signing");

  auto certPem = toPem([&](BIO* b) { return PEM_write_bio_X509(b, cert.get()) == 1; });
  if (!certPem) return certPem.error();
  auto keyPem =
      toPem([&](BIO* b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1; });
  if (!keyPem) return keyPem.error();

  CertificateFiles out{dir + "/cert.pem", dir + "/key.pem"};
  // The key first: a certificate on disk always has its key beside it.
  if (auto s = writeAtomic(out.keyFile, *keyPem); !s) return s.error();
  if (auto s = writeAtomic(out.certFile, *certPem); !s) return s.error();
  return out;
}

Result<bool> certificateValidFor(const std::string& certFile, std::chrono::seconds margin) {
  auto pem = readFile(certFile);
  if (!pem) return pem.error();
  BioPtr bio(BIO_new_mem_buf(pem->data(), int(pem->size())));
  if (!bio) return opensslError("reading");
  X509Ptr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  if (!cert) return opensslError("reading");
  // X509_cmp_time returns 0 when the time cannot be compared, which also yields false here, so an
  // unreadable expiry counts as not valid.
  time_t later = time(nullptr) + time_t(margin.count());
  // X509_cmp_time gives -1 when the certificate's end lies before `later`.
  int cmp = X509_cmp_time(X509_get0_notAfter(cert.get()), &later);
  return cmp > 0;
}

}  // namespace corvane::platform
