#include "docmodel/barcode_layout.h"

#include "docmodel/barcode_code39_128_codabar.h"
#include "docmodel/barcode_postnet_fim_i25.h"
#include "docmodel/barcode_upc_ean.h"

void CalcBarcodeBounds(BarcodeSpec* spec, Rect* out, int a, int b, BarcodeTextMeasure& measure) {
    BarcodeSpec copy = *spec;
    BarcodeMetrics metrics;
    SetBarcodeMetrics(&copy, a, b, &metrics);
    FitBarcodeText(spec, &metrics, measure);
    switch (copy.symbology) {
    case kBarcodePostnet: PostnetBounds(&copy, metrics); break;
    case kBarcodeFimA:
    case kBarcodeFimB:
    case kBarcodeFimC: FimBounds(&copy, metrics); break;
    case kBarcodeHorizontalBars: HorBarsBounds(&copy, metrics); break;
    case kBarcodeInterleaved2of5: I25Bounds(&copy, metrics, measure); break;
    case kBarcodeCode39: Code39Bounds(&copy, metrics, measure); break;
    case kBarcodeCode128: Code128Bounds(&copy, metrics, measure); break;
    case kBarcodeCodabar: CodabarBounds(&copy, metrics, measure); break;
    case kBarcodeUpcE: UpcEBounds(&copy, metrics, measure); break;
    case kBarcodeEan8: Ean8Bounds(&copy, metrics, measure); break;
    case kBarcodeUpcA:
    case kBarcodeEan13:
    case kBarcodeIsbn:
    case kBarcodeIssn: EanBounds(&copy, metrics); break;
    default: break;
    }
    spec->bounds = copy.bounds;
    if (out)
        *out = copy.bounds;
}

BarcodeDrawing LayOutBarcode(const BarcodeSpec& spec, int a, int b, BarcodeTextMeasure& measure) {
    BarcodeDrawing drawing;
    // The error box, the Code 128 text cells and the ISBN line read the
    // bounds at this call's scale.
    BarcodeSpec measured = spec;
    Rect bounds;
    CalcBarcodeBounds(&measured, &bounds, a, b, measure);

    BarcodeLayoutContext context{spec, {}, measure, drawing};
    BarcodeSpec& work = context.spec;
    SetBarcodeMetrics(&work, a, b, &context.metrics);
    FitBarcodeText(&work, &context.metrics, measure);
    work.bounds = bounds;
    int32_t q = context.metrics.quietMargin;
    work.x = BarcodeTrunc(double(work.x) + q);
    work.y = BarcodeTrunc(double(work.y) + q);
    drawing.angle = work.angle;
    drawing.centre = {work.centreX, work.centreY};

    bool drawn = false;
    switch (work.symbology) {
    case kBarcodePostnet: drawn = LayOutPostnet(context); break;
    case kBarcodeFimA:
    case kBarcodeFimB:
    case kBarcodeFimC: drawn = LayOutFim(context); break;
    case kBarcodeHorizontalBars: drawn = LayOutHorBars(context); break;
    case kBarcodeInterleaved2of5: drawn = LayOutI25(context); break;
    case kBarcodeCode39: drawn = LayOutCode39(context); break;
    case kBarcodeCode128:
        // A counter's placeholder is printable, but a barcode of it would
        // pass for real data.
        drawn = !IsCounterPlaceholder(work.data) && LayOutCode128(context);
        break;
    case kBarcodeCodabar: drawn = LayOutCodabar(context); break;
    case kBarcodeUpcA: drawn = LayOutUpcA(context); break;
    case kBarcodeUpcE: drawn = LayOutUpcE(context); break;
    case kBarcodeEan13: drawn = LayOutEan13(context); break;
    case kBarcodeEan8: drawn = LayOutEan8(context); break;
    case kBarcodeIsbn:
    case kBarcodeIssn: drawn = LayOutIsbn(context); break;
    default: break;
    }

    drawing.drawn = drawn;
    if (!drawn) {
        drawing.bars.clear();
        drawing.glyphs.clear();
        drawing.caption = {};
        Rect box{spec.x, spec.y, BarcodeTrunc(double(spec.x) + (double(bounds.right) - bounds.left)),
                 BarcodeTrunc(double(spec.y) + (double(bounds.bottom) - bounds.top))};
        drawing.error =
            LayOutBarcodeErrorBox(box, BarcodeErrorMessage(spec), BarcodeTrunc(work.textSize), measure);
    }
    return drawing;
}
