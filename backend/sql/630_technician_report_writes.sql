-- A monthly report holds the backend's own figures: rows are written only by
-- the generations (report-operations and generate_previous_month_reports,
-- both with the service's rights), never through the table interface, where
-- a manager could otherwise store, change or delete figures the generation
-- never computed. Readers keep their row rule.
DROP POLICY technician_monthly_reports_write ON public.technician_monthly_reports;
REVOKE INSERT, UPDATE, DELETE, TRUNCATE ON public.technician_monthly_reports FROM authenticated, anon;
