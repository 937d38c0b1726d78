// The workbook reader of the document tests, for the customer exports.
#include "documents_reports/xlsx_reader.cpp"
