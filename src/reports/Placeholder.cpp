// The report engine and the reports live here.
