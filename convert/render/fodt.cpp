// SPDX-License-Identifier: BSD-2-Clause
// Flat OpenDocument text: the document of our OpenDocument package as one XML file. The body is
// spooled as it comes, since the automatic styles it uses come before it; when the document
// ends, the head with those styles goes out, then the spooled body, then the end.
#include "render/odt.h"
#include "render/office.h"
#include "render/office_clock.h"

namespace samna::convert {
namespace {

class FodtRenderer : public OfficeRenderer {
 public:
  FodtRenderer(Sink &sink, uint64_t counterHeadroom) : sink_(sink), body_(styles_, counterHeadroom) {}

  void begin(const DocumentMeta &meta) override {
    title_ = meta.title;
    cancel_ = meta.cancel;
  }
  void paragraph(const Paragraph &p) override { body_.paragraph(p); }
  void end() override {
    body_.finish();
    XmlSpool &spool = body_.spool();
    if (!spool.finish()) return fail(SAMNA_ERROR_OUTPUT, spool.error());
    if (cancel_ != nullptr && cancel_->requested()) return fail(SAMNA_ERROR_CANCELLED, "cancelled");
    sink_.put(fodtHead({title_, conversionTime()}, styles_));
    const PartPiece body = spool.piece();
    if (body.file == nullptr) {
      sink_.put(body.memory);
    } else if (!body.file->copyTo(sink_, cancel_)) {
      const bool cancelled = cancel_ != nullptr && cancel_->requested();
      return fail(cancelled ? SAMNA_ERROR_CANCELLED : SAMNA_ERROR_OUTPUT, body.file->error());
    }
    sink_.put(kFodtTail);
  }

 private:
  Sink &sink_;
  std::string title_;
  const Cancellation *cancel_ = nullptr;
  OdtStyles styles_;
  OdtBody body_;
};

}  // namespace

std::unique_ptr<Renderer> makeFodtRenderer(Sink &sink, const RenderOptions &options) {
  return std::make_unique<FodtRenderer>(sink, options.counterHeadroom);
}

}  // namespace samna::convert
