/*
 * Wraps the platform's self-signed certificate maker with a one-day lifetime, passing its error
 * through and returning both file paths.
 */
#include "test_cert.hpp"

#include "platform/certificate.hpp"

namespace corvane::testsupport {

Result<TestCertificate> makeTestCertificate(const std::string& dir) {
  auto files = platform::makeSelfSignedCertificate(dir, std::chrono::hours(24));
  if (!files) return files.error();
  return TestCertificate{files->certFile, files->keyFile};
}

}  // namespace corvane::testsupport
