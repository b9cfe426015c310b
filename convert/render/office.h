// SPDX-License-Identifier: BSD-2-Clause
// The office formats: OpenDocument text and WordprocessingML packages written by the core itself,
// flat OpenDocument text (the same document as one XML file), and PDF/A made from the OpenDocument
// package by LibreOffice.
#pragma once

#include <memory>
#include <string>

#include "loading/private_folder.h"
#include "render/renderer.h"

namespace samna::convert {

class PdfOffice;

std::unique_ptr<Renderer> makeOdtRenderer(Sink &sink, const RenderOptions &options);
std::unique_ptr<Renderer> makeDocxRenderer(Sink &sink, const RenderOptions &options);
std::unique_ptr<Renderer> makeFodtRenderer(Sink &sink, const RenderOptions &options);
std::unique_ptr<Renderer> makePdfRenderer(Sink &sink, const RenderOptions &options);

// A renderer that packs its output when the document ends, and that can fail then for reasons
// of its own (a zip library out of memory, a temporary file that cannot be written, another
// program that fails, a cancellation); the conversion reports that failure. A renderer that runs LibreOffice runs the
// converter's.
class OfficeRenderer : public Renderer {
 public:
  struct Failure {
    int status = SAMNA_OK;
    std::string message;  // empty when the status is SAMNA_OK
  };
  virtual void useOffice(PdfOffice &) {}
  const Failure &failure() const { return failure_; }

 protected:
  void fail(int status, std::string message) { failure_ = {status, std::move(message)}; }

 private:
  Failure failure_;
};

// The OpenDocument text renderer as its own type, for a format made from it.
std::unique_ptr<OfficeRenderer> makeOdtPackage(Sink &sink, uint64_t counterHeadroom = 0);

}  // namespace samna::convert
