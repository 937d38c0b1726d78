-- A save made from a copy of a record carries the version the copy was read
-- at (its updated_at); a save from a copy that the record has left behind is
-- refused with a reason instead of writing over the newer values.

-- Every change of a building moves its version on, also one that does not
-- set updated_at itself, and by at least two milliseconds (a copy holds its
-- version to the millisecond). A write that sets an earlier updated_at on
-- purpose keeps it.
CREATE FUNCTION internal.move_version_on() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.updated_at IS NOT DISTINCT FROM OLD.updated_at THEN
        NEW.updated_at := clock_timestamp();
    END IF;
    IF NEW.updated_at >= OLD.updated_at AND NEW.updated_at < OLD.updated_at + interval '2 milliseconds' THEN
        NEW.updated_at := OLD.updated_at + interval '2 milliseconds';
    END IF;
    RETURN NEW;
END $$;

CREATE TRIGGER buildings_version BEFORE UPDATE ON public.buildings
    FOR EACH ROW EXECUTE FUNCTION internal.move_version_on();

-- Refuses (PT409) when the row has changed since `p_expected`, the version
-- the caller's copy was read at; locks the row until the caller's
-- transaction ends, so the change it guards cannot be overtaken. Runs as the
-- caller: a row he cannot read is left to the change's own rules. No version
-- given: nothing to compare.
CREATE FUNCTION logic.require_version(p_table text, p_id text, p_expected timestamptz) RETURNS void
LANGUAGE plpgsql SET search_path = public, pg_temp AS $$
DECLARE
    v_stored timestamptz;
BEGIN
    IF p_expected IS NULL THEN
        RETURN;
    END IF;
    IF p_table NOT IN ('buildings') THEN
        RAISE EXCEPTION 'no version is kept for %', p_table;
    END IF;
    EXECUTE format('SELECT t.updated_at FROM public.%I t WHERE t.id::text = $1 FOR UPDATE', p_table)
        INTO v_stored USING p_id;
    IF v_stored IS NOT NULL AND abs(extract(epoch FROM v_stored - p_expected)) >= 0.001 THEN
        RAISE EXCEPTION 'Bu kayıt siz düzenlerken değişti… Değişiklikleriniz kaydedilmedi; güncel değerleri yükleyip yeniden kaydedin.'
            USING ERRCODE = 'PT409';
    END IF;
END $$;

-- The copy of the program (a device, or a second copy on one) that runs a
-- maintenance: its saves of the running state go through, another copy's
-- are refused until that copy takes the maintenance over by starting or
-- resuming it there.
ALTER TABLE public.maintenances ADD COLUMN held_by text;
