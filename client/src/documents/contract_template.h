#pragma once

#include <QString>

// Writes the maintenance contract form that the contract PDF fills: three A4
// pages with the wording drawn in and one form field per value, named as the
// filling code looks them up. The program ships its output as
// assets/pdf_templates/sozlesme_form.pdf; run again only to change the form.
namespace ContractTemplate {

// Raises AppException when the file cannot be made.
void write(const QString& path, const QString& fontFile, const QString& boldFontFile);

} // namespace ContractTemplate
