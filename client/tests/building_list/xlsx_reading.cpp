// The workbook reader of the document tests, for the building exports.
#include "documents_reports/xlsx_reader.cpp"
