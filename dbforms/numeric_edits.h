#pragma once
// The numeric fields of the editor's dialogs: a filtered edit that takes only
// a signed number, keeps a value with its range and spin step, and forces
// the value into the range when the focus leaves. Numbers are read and
// written in the "C" locale whatever the user's locale.
#include "dbforms/filtered_edit.h"

#include <string>

class CFloatEdit : public CFilteredEdit {
    Q_OBJECT
public:
    using CFilteredEdit::CFilteredEdit;

    // The leading number of the text, 0 when there is none.
    double GetFloatValue() const;
    void SetFloatValueRange(double value, double minimum, double maximum, double step, int32_t maxLength,
                            double completion);
    void SetFloatValueAndCompletion(double value, double completion, bool useCompletion, ShowCompletion show,
                                    RepaintNow repaintNow);
    void SetFloatValue(double value) {
        SetFloatValueAndCompletion(value, 0, false, ShowCompletion::kNo, RepaintNow::kYes);
    }
    // One spin step of delta steps; false when it would leave the range.
    bool StepFloatValue(int delta);

    bool IsValidChar(int c, int position) override;
    bool ValidateOnExit() override;
    void NotifyParent() override;

    double Value() const { return value_; }
    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    std::string format = "%.03lf";

protected:
    bool BypassesFilter(int c) const override { return c < 32; }

private:
    std::string Format(double value) const;
    double minimum_ = 1.0;
    double maximum_ = 100.0;
    double value_ = 0.0;
    double step_ = 1.0;
};

class CIntEdit : public CFilteredEdit {
    Q_OBJECT
public:
    using CFilteredEdit::CFilteredEdit;

    int32_t GetIntValue() const;
    void SetIntValueRange(int32_t value, int32_t minimum, int32_t maximum, int32_t step, int32_t maxLength,
                          int32_t completion);
    void SetIntValueAndCompletion(int32_t value, int32_t completion, bool useCompletion, ShowCompletion show,
                                  RepaintNow repaintNow);
    bool StepIntValue(int delta);

    bool IsValidChar(int c, int position) override;
    bool ValidateOnExit() override;
    void NotifyParent() override;

    int32_t Value() const { return value_; }
    int32_t Minimum() const { return minimum_; }
    int32_t Maximum() const { return maximum_; }
    std::string format = "%ld";

protected:
    bool BypassesFilter(int c) const override { return c < 32; }

private:
    std::string Format(int32_t value) const;
    int32_t value_ = 0;
    int32_t minimum_ = 1;
    int32_t maximum_ = 100;
    int32_t step_ = 1;
};

// The leading number of a text as atof and atoi read it, in the "C" locale.
double ReadLeadingDouble(const std::string& text);
int32_t ReadLeadingInt(const std::string& text);
