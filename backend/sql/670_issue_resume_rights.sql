-- A paused issue is continued by the technician who paused it or by a
-- manager. The pause records its technician; the guard holds on every path
-- (issue-operations runs as the caller, and so does a direct table write).
ALTER TABLE public.issues ADD COLUMN IF NOT EXISTS paused_by uuid REFERENCES public.profiles (id) ON DELETE SET NULL;

CREATE OR REPLACE FUNCTION internal.guard_issue_resume() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.status = 'paused' AND OLD.status IS DISTINCT FROM 'paused' THEN
        NEW.paused_by := auth.uid();
        RETURN NEW;
    END IF;
    IF OLD.status = 'paused' AND NEW.status IS DISTINCT FROM 'paused' THEN
        IF current_user IN ('anon', 'authenticated') AND NOT auth.is_manager()
           AND OLD.paused_by IS NOT NULL AND OLD.paused_by IS DISTINCT FROM auth.uid() THEN
            RAISE EXCEPTION 'Duraklatılan arızaya yalnızca duraklatan teknisyen veya yönetici devam edebilir'
                USING ERRCODE = '42501';
        END IF;
        NEW.paused_by := NULL;
    END IF;
    RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS issues_guard_resume ON public.issues;
CREATE TRIGGER issues_guard_resume BEFORE UPDATE ON public.issues
    FOR EACH ROW EXECUTE FUNCTION internal.guard_issue_resume();
