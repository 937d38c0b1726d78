-- The firm's days and months are Istanbul's, whatever zone the database
-- session runs in: every "today", day bound and month bound is computed here,
-- never with current_date, date_trunc or a cast on the session's zone. A time
-- text without a zone is the firm's wall time, never UTC.
CREATE SCHEMA firm;
REVOKE ALL ON SCHEMA firm FROM PUBLIC;
GRANT USAGE ON SCHEMA firm TO anon, authenticated, service_role;

CREATE FUNCTION firm.zone() RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 'Europe/Istanbul'::text $$;

-- The firm's wall time and day of an instant.
CREATE FUNCTION firm.wall(p_at timestamptz) RETURNS timestamp
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$ SELECT p_at AT TIME ZONE firm.zone() $$;

CREATE FUNCTION firm.date_of(p_at timestamptz) RETURNS date
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$ SELECT (p_at AT TIME ZONE firm.zone())::date $$;

CREATE FUNCTION firm.month_of(p_at timestamptz) RETURNS integer
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$ SELECT extract(month FROM p_at AT TIME ZONE firm.zone())::integer $$;

CREATE FUNCTION firm.year_of(p_at timestamptz) RETURNS integer
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$ SELECT extract(year FROM p_at AT TIME ZONE firm.zone())::integer $$;

CREATE FUNCTION firm.today() RETURNS date
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT firm.date_of(now()) $$;

-- 00:00 of a day, and of a month and the month after it, as instants.
CREATE FUNCTION firm.day_start(p_day date) RETURNS timestamptz
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$ SELECT p_day::timestamp AT TIME ZONE firm.zone() $$;

CREATE FUNCTION firm.month_start(p_year integer, p_month integer) RETURNS timestamptz
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$ SELECT make_timestamp(p_year, p_month, 1, 0, 0, 0) AT TIME ZONE firm.zone() $$;

CREATE FUNCTION firm.month_end(p_year integer, p_month integer) RETURNS timestamptz
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
    SELECT (make_timestamp(p_year, p_month, 1, 0, 0, 0) + interval '1 month') AT TIME ZONE firm.zone()
$$;

-- An instant from a text: with "Z" or an offset it is that moment; without
-- one (a date, or a date and time) it is the firm's wall time.
CREATE FUNCTION firm.instant(p_text text) RETURNS timestamptz
LANGUAGE sql STABLE STRICT PARALLEL SAFE AS $$
    SELECT CASE WHEN p_text ~* '\d:\d\d(:\d\d(\.\d+)?)?\s*(z|[+-]\d\d(:?\d\d(:?\d\d)?)?)\s*$'
                THEN p_text::timestamptz
                ELSE p_text::timestamp AT TIME ZONE firm.zone() END
$$;

-- The month bounds of the status statistics come from the one rule.
CREATE OR REPLACE FUNCTION internal.firm_month_start(p_year integer, p_month integer) RETURNS timestamptz
LANGUAGE sql STABLE AS $$ SELECT firm.month_start(p_year, p_month) $$;

-- A staged contract's date-time is the firm's wall time of the text, whether
-- the text names its zone or not.
CREATE OR REPLACE FUNCTION internal.staged_time(p_map jsonb, p_key text) RETURNS timestamp
LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN firm.wall(firm.instant(internal.staged_text(p_map, p_key)));
EXCEPTION WHEN others THEN
    RETURN NULL;
END
$$;

-- Procedures written before the rule computed months and "now" on UTC or on
-- UTC + 3 hours; their texts are mended in place, so what later migrations
-- changed in them stays. A text that is not found stops the migration.
CREATE FUNCTION pg_temp.mend(p_function regprocedure, p_from text, p_to text) RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    definition text := pg_get_functiondef(p_function);
BEGIN
    IF position(p_from IN definition) = 0 THEN
        RAISE EXCEPTION '% does not hold %', p_function, p_from;
    END IF;
    EXECUTE replace(definition, p_from, p_to);
END
$$;

-- Reports count the firm's month.
SELECT pg_temp.mend('internal.build_technician_report(uuid, integer, integer)',
                    'make_timestamptz(p_year, p_month, 1, 0, 0, 0, ''UTC'') + interval ''1 month''',
                    'firm.month_end(p_year, p_month)');
SELECT pg_temp.mend('internal.build_technician_report(uuid, integer, integer)',
                    'make_timestamptz(p_year, p_month, 1, 0, 0, 0, ''UTC'')', 'firm.month_start(p_year, p_month)');
SELECT pg_temp.mend('internal.technician_report_details(uuid, integer, integer)',
                    'make_timestamptz(p_year, p_month, 1, 0, 0, 0, ''UTC'') + interval ''1 month''',
                    'firm.month_end(p_year, p_month)');
SELECT pg_temp.mend('internal.technician_report_details(uuid, integer, integer)',
                    'make_timestamptz(p_year, p_month, 1, 0, 0, 0, ''UTC'')', 'firm.month_start(p_year, p_month)');
SELECT pg_temp.mend('public.generate_previous_month_reports()',
                    'date_trunc(''month'', (now() AT TIME ZONE ''UTC'') + interval ''3 hours'')',
                    'date_trunc(''month'', firm.wall(now()))');

-- A periodic maintenance done late on the last evening of a month belongs to that month.
SELECT pg_temp.mend('internal.record_periodic_completion()', 'extract(month FROM done_at)::integer',
                    'firm.month_of(done_at)');
SELECT pg_temp.mend('internal.record_periodic_completion()', 'extract(year FROM done_at)::integer',
                    'firm.year_of(done_at)');

-- A planned periodic maintenance started today is dated today (its planned day
-- stays in scheduled_date), and field times are the instants themselves.
SELECT pg_temp.mend('logic.start_periodic_maintenance(text, text)',
                    '-- the start is written as the Turkish time stamp (UTC + 3 hours) the program writes',
                    '-- dated the day it is done; the planned day stays');
SELECT pg_temp.mend('logic.start_periodic_maintenance(text, text)',
                    'start_time = now() + interval ''3 hours'',',
                    'start_time = now(), date = now(), scheduled_date = coalesce(m.scheduled_date, m.date),');
SELECT pg_temp.mend('logic.start_periodic_maintenance(text, text)', 'now() + interval ''3 hours''', 'now()');

-- Field times are true instants now: the latest a submission may name is now.
SELECT pg_temp.mend('internal.guard_issue_resolution()',
                    'latest timestamptz := now() + interval ''3 hours'' + interval ''10 minutes'';',
                    'latest timestamptz := now() + interval ''10 minutes'';');

-- A renewal's change record names the firm's days of the new period.
SELECT pg_temp.mend('public.commit_staged_renewal(uuid)', 'to_char(v_stage.new_start_date, ''DD.MM.YYYY'')',
                    'to_char(firm.wall(v_stage.new_start_date), ''DD.MM.YYYY'')');
SELECT pg_temp.mend('public.commit_staged_renewal(uuid)', 'to_char(v_stage.new_end_date, ''DD.MM.YYYY'')',
                    'to_char(firm.wall(v_stage.new_end_date), ''DD.MM.YYYY'')');

-- Times read out of the documents the procedures are given: a text without a
-- zone is the firm's wall time.
SELECT pg_temp.mend('internal.add_elevator_outside_contract(uuid, uuid, jsonb, uuid)',
                    '(coalesce(specs ->> ''warranty_end_date'', specs ->> ''warrantyEndDate''))::timestamptz',
                    'firm.instant(coalesce(specs ->> ''warranty_end_date'', specs ->> ''warrantyEndDate''))');
SELECT pg_temp.mend('internal.import_building(jsonb)', '(p ->> ''contract_start'')::timestamptz',
                    'firm.instant(p ->> ''contract_start'')');
SELECT pg_temp.mend('internal.import_building(jsonb)', '(p ->> ''contract_end'')::timestamptz',
                    'firm.instant(p ->> ''contract_end'')');
SELECT pg_temp.mend('internal.import_building(jsonb)', '(p ->> ''warranty_end'')::timestamptz',
                    'firm.instant(p ->> ''warranty_end'')');
SELECT pg_temp.mend('public.commit_staged_renewal(uuid)', '(e ->> ''warrantyEndDate'')::timestamptz',
                    'firm.instant(e ->> ''warrantyEndDate'')');
