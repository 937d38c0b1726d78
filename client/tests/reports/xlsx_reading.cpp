// The workbook reader of the document tests, for the report exports.
#include "documents_reports/xlsx_reader.cpp"
