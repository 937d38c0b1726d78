-- A record changes its state only from the state the change acts on, on
-- every path (the edge actions, the procedures and the table run as the
-- caller): a stale list or a second tap approves no issue a technician is
-- working on, nor one approved already, and starts, pauses or completes no
-- visit that is not in the step before. Refusals carry the screens' words
-- with the record's present state, as 409 (a conflict, not a failure the
-- program would fall back from). The database's own steps (seeding, jobs,
-- owner-rights procedures) are not held.

CREATE FUNCTION logic.issue_state_text(p_status text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE p_status WHEN 'reported' THEN 'Arızalı' WHEN 'inProgress' THEN 'Devam Ediyor'
                         WHEN 'paused' THEN 'Duraklatıldı' WHEN 'PendingApproval' THEN 'Onay Bekliyor'
                         WHEN 'resolved' THEN 'Çözüldü' ELSE coalesce(p_status, 'Bilinmiyor') END
$$;

-- Why an issue may not take this step, or null.
CREATE FUNCTION logic.issue_step_refusal(p_old public.issues, p_new public.issues) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN p_new.manager_approval_date IS DISTINCT FROM p_old.manager_approval_date
             AND p_new.manager_approval_date IS NOT NULL AND p_old.status IS DISTINCT FROM 'PendingApproval'
            THEN 'Bu arıza onaylanamaz: onay beklemiyor (durumu: ' || logic.issue_state_text(p_old.status) || ')'
        WHEN p_new.status IS NOT DISTINCT FROM p_old.status THEN NULL
        WHEN p_new.status = 'resolved' AND p_old.status IS DISTINCT FROM 'PendingApproval'
            THEN 'Bu arıza onaylanamaz: onay beklemiyor (durumu: ' || logic.issue_state_text(p_old.status) || ')'
        WHEN p_new.status = 'PendingApproval' AND p_old.status NOT IN ('inProgress', 'paused')
            THEN 'Bu arıza onaya gönderilemez: üzerinde çalışılmıyor (durumu: '
                 || logic.issue_state_text(p_old.status) || ')'
        WHEN p_new.status = 'paused' AND p_old.status IS DISTINCT FROM 'inProgress'
            THEN 'Bu arıza duraklatılamaz: üzerinde çalışılmıyor (durumu: '
                 || logic.issue_state_text(p_old.status) || ')'
        WHEN p_new.status = 'inProgress' AND p_old.status NOT IN ('reported', 'paused')
            THEN 'Bu arıza çalışmaya alınamaz (durumu: ' || logic.issue_state_text(p_old.status) || ')'
        WHEN p_new.status = 'reported'
            THEN 'Bu arıza yeniden arızalı durumuna alınamaz (durumu: ' || logic.issue_state_text(p_old.status) || ')'
    END
$$;

-- Visits: the stored words, old and new spellings read alike.
CREATE FUNCTION logic.visit_state(p_status text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE lower(coalesce(p_status, ''))
        WHEN 'pending' THEN 'scheduled' WHEN 'in_progress' THEN 'inprogress'
        WHEN 'cancelled' THEN 'canceled' WHEN 'postponed' THEN 'canceled'
        ELSE lower(coalesce(p_status, '')) END
$$;

CREATE FUNCTION logic.visit_state_text(p_status text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE logic.visit_state(p_status)
        WHEN 'scheduled' THEN 'Bekliyor' WHEN 'assigned' THEN 'Atandı' WHEN 'inprogress' THEN 'Devam Ediyor'
        WHEN 'paused' THEN 'Duraklatıldı' WHEN 'completed' THEN 'Tamamlandı' WHEN 'canceled' THEN 'İptal Edildi'
        ELSE coalesce(p_status, 'Bilinmiyor') END
$$;

-- Why a visit may not go from one state to another, or null.
CREATE FUNCTION logic.visit_step_refusal(p_old text, p_new text) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE
        WHEN logic.visit_state(p_new) = logic.visit_state(p_old) THEN NULL
        WHEN logic.visit_state(p_old) = 'completed'
            THEN 'Bu bakım tamamlanmış; durumu değiştirilemez'
        WHEN logic.visit_state(p_old) = 'canceled'
            THEN 'Bu bakım iptal edilmiş; durumu değiştirilemez'
        WHEN logic.visit_state(p_new) = 'completed' AND logic.visit_state(p_old) NOT IN ('inprogress', 'paused')
            THEN 'Bu bakım tamamlanamaz: başlatılmamış (durumu: ' || logic.visit_state_text(p_old) || ')'
        WHEN logic.visit_state(p_new) = 'paused' AND logic.visit_state(p_old) <> 'inprogress'
            THEN 'Bu bakım duraklatılamaz: devam etmiyor (durumu: ' || logic.visit_state_text(p_old) || ')'
        WHEN logic.visit_state(p_new) IN ('scheduled', 'assigned') AND logic.visit_state(p_old) IN ('inprogress', 'paused')
            THEN 'Başlamış bir bakım yeniden planlanamaz (durumu: ' || logic.visit_state_text(p_old) || ')'
    END
$$;

-- One guard for both tables: the database's own steps are not held.
CREATE FUNCTION internal.guard_state_step() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_refusal text;
BEGIN
    IF current_user NOT IN ('anon', 'authenticated') THEN
        RETURN NEW;
    END IF;
    IF TG_TABLE_NAME = 'issues' THEN
        v_refusal := logic.issue_step_refusal(OLD, NEW);
    ELSE
        v_refusal := logic.visit_step_refusal(OLD.status, NEW.status);
    END IF;
    IF v_refusal IS NOT NULL THEN
        RAISE EXCEPTION '%', v_refusal USING ERRCODE = 'PT409';
    END IF;
    RETURN NEW;
END
$$;
CREATE TRIGGER issues_guard_state BEFORE UPDATE ON public.issues
    FOR EACH ROW EXECUTE FUNCTION internal.guard_state_step();
CREATE TRIGGER maintenances_guard_state BEFORE UPDATE OF status ON public.maintenances
    FOR EACH ROW EXECUTE FUNCTION internal.guard_state_step();

-- A function's stored text with one piece replaced, kept for the migrations
-- that change a step of a function others may have changed too.
CREATE OR REPLACE FUNCTION internal.mend_function(p_function regprocedure, p_from text, p_to text) RETURNS void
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
REVOKE ALL ON FUNCTION internal.mend_function(regprocedure, text, text) FROM PUBLIC;

-- The run's own guard says the same in the screens' words.
SELECT internal.mend_function('internal.guard_maintenance_run()',
                              'RAISE EXCEPTION ''a completed maintenance cannot be reopened'' USING ERRCODE = ''42501'';',
                              'RAISE EXCEPTION ''Bu bakım tamamlanmış; durumu değiştirilemez'' USING ERRCODE = ''PT409'';');
