// The workbook reader of the document tests, for the list exports' files.
#include "documents_reports/xlsx_reader.cpp"
